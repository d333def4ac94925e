import { useEffect, useState } from 'react';
import { applyTheme, readTheme, storeTheme, tellNativeTheme, type Theme } from './theme_store';

// The main window's theme: on every change it is applied, stored and told to the window frame.
export function useTheme(): [Theme, (theme: Theme) => void] {
  const [theme, setTheme] = useState(readTheme);
  useEffect(() => {
    applyTheme(theme);
    storeTheme(theme);
    tellNativeTheme(theme);
  }, [theme]);
  return [theme, setTheme];
}
