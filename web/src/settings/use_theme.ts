import { useEffect, useRef, useState } from 'react';
import { applyTheme, readTheme, storeTheme, tellNativeTheme, type Theme } from './theme_store';

// The main window's theme: on every change it is applied, stored and told to the window frame.
export function useTheme(): [Theme, (theme: Theme) => void] {
  const [theme, setTheme] = useState(readTheme);
  const started = useRef(false);
  useEffect(() => {
    applyTheme(theme);
    storeTheme(theme);
    // The window frame starts light: at start only a dark theme needs telling.
    if (started.current || theme === 'dark') tellNativeTheme(theme);
    started.current = true;
  }, [theme]);
  return [theme, setTheme];
}
