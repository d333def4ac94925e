import { oneDark } from '@codemirror/theme-one-dark';
import type { Extension } from '@codemirror/state';
import { useEffect, useState } from 'react';

const WATCHED = ['data-skin', 'data-theme', 'style'];

// The light theme only while a skin is showing and the theme is not dark.
export function lightSkinShowing(root: HTMLElement): boolean {
  return root.hasAttribute('data-skin') && root.getAttribute('data-theme') !== 'dark';
}

export function codeTheme(light: boolean): Extension {
  return light ? [] : oneDark;
}

export function useLightSkin(): boolean {
  const root = document.documentElement;
  const [light, setLight] = useState(() => lightSkinShowing(root));
  useEffect(() => {
    const observer = new MutationObserver(() => setLight(lightSkinShowing(root)));
    observer.observe(root, { attributes: true, attributeFilter: WATCHED });
    return () => observer.disconnect();
  }, [root]);
  return light;
}
