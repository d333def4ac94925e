import * as THREE from 'three';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { readBounded } from '../../workers/read_bounded';
import { convertRhinoInWorker } from '../../workers/reader_workers';
import { RHINO_SIZE_LIMIT, rhinoFailureText } from '../../workers/rhino/rhino_convert';
import type { ViewProps } from '../view_contract';
import { DesignView, useDesignLoad } from './design_view';
import { rhinoObjects } from './rhino_objects';

const LOOK = { fov: 40, directionalIntensity: 2.5, fitDirection: new THREE.Vector3(1, 0.8, 1.4), fitMargin: 1.05 };

// A read-only preview of a Rhino model, converted in a worker by the rhino3dm library.
export function RhinoView({ path, t, onReady, onReadyError }: Pick<ViewProps, 'path' | 'onReady' | 'onReadyError'> & { t: Lookup }) {
  const view = useDesignLoad(
    path,
    {
      kind: 'rhino',
      look: LOOK,
      failureText: rhinoFailureText,
      async load(signal) {
        const bytes = await readBounded(path, RHINO_SIZE_LIMIT, signal, { read: 'rhinoReadFailed', size: 'rhinoSizeLimit' });
        const result = await convertRhinoInWorker(bytes.buffer as ArrayBuffer, { signal });
        return {
          objects: rhinoObjects(result.parts),
          info: (extents) => {
            const size = `${t('rhinoSize')}：${extents}${result.units ? ` ${result.units}` : ''}`;
            return result.skipped > 0 ? `${size} · ${fillPlaceholder(t('rhinoSkipped'), 'n', result.skipped)}` : size;
          },
          inspect: () => ({ type: '3dm', units: result.units, objects: result.objects, skipped: result.skipped }),
        };
      },
    },
    { onReady, onReadyError },
  );
  return <DesignView name="RhinoView" t={t} view={view} loading={t('rhinoLoading')} note={t('skpPreviewNote')} />;
}
