import { useEffect, useRef } from 'react';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import type { ViewProps } from '../view_contract';
import './model3d_view.css';

export const SKP_UNSUPPORTED = 'skpUnsupported';

// No reader of SketchUp models is available to this build: the file is named and the
// failure reported, so the shell treats it like any other file that did not open.
export function SkpAutoView({ path, t, onReadyError }: Pick<ViewProps, 'path' | 'onReadyError'> & { t: Lookup }) {
  const reported = useRef(onReadyError);
  reported.current = onReadyError;
  useEffect(() => reported.current?.(SKP_UNSUPPORTED), [path]);
  return (
    <div className="tiru-model3d-view" data-tiru-view="SkpAutoView">
      <div className="tiru-model3d-status" role="alert">
        <strong>{baseName(path)}</strong>
        <div>{t(SKP_UNSUPPORTED)}</div>
      </div>
    </div>
  );
}
