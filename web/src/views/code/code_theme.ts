import { oneDark } from '@codemirror/theme-one-dark';
import type { Extension } from '@codemirror/state';
import { useEffect, useState } from 'react';
import { lightSkinShowing, watchSkin } from '../../settings/skin_manager';

// The editor's light theme under a light skin, One Dark everywhere else.
export function codeTheme(light: boolean): Extension {
  return light ? [] : oneDark;
}

export function useLightSkin(): boolean {
  const root = document.documentElement;
  const [light, setLight] = useState(() => lightSkinShowing(root));
  useEffect(() => watchSkin(() => setLight(lightSkinShowing(root)), root), [root]);
  return light;
}
