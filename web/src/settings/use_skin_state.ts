import { useEffect, useState } from 'react';
import type { CustomSkin } from './custom_skins';
import { SKIN_CHANGE_EVENT, type SkinManager, type SkinPrefs } from './skin_manager';

// The preferences and custom skins, read again whenever a skin change is announced.
export function useSkinState(manager: SkinManager): { prefs: SkinPrefs; skins: CustomSkin[] } {
  const read = () => {
    const skins = manager.customSkins();
    return { prefs: manager.readPrefs(skins), skins };
  };
  const [state, setState] = useState(read);
  useEffect(() => {
    const onChange = () => setState(read());
    window.addEventListener(SKIN_CHANGE_EVENT, onChange);
    return () => window.removeEventListener(SKIN_CHANGE_EVENT, onChange);
  }, [manager]);
  return state;
}
