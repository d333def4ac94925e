import * as THREE from 'three';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { blendFailureText } from '../../workers/blend/blend_failure';
import { BLEND_STORED_LIMIT } from '../../workers/blend/blend_inflate';
import type { BlendResult } from '../../workers/blend/blend_reader';
import { readBounded } from '../../workers/read_bounded';
import { readBlendInWorker } from '../../workers/reader_workers';
import type { ViewProps } from '../view_contract';
import { blendMeshes, blendTextures } from './blend_objects';
import { DesignView, useDesignLoad } from './design_view';

const LOOK = { fov: 35, directionalIntensity: 2.2, fitDirection: new THREE.Vector3(0.35, 0.15, 1), fitMargin: 1.02 };

function infoLine(t: Lookup, result: BlendResult, extents: string): string {
  const parts = [`${t('rhinoSize')}：${extents} m`, `Blender ${result.version}`];
  if (result.posed) parts.push(t('blendPosed'));
  if (result.unsupportedModifiers.length) parts.push(fillPlaceholder(t('blendModifiersSkipped'), 'list', result.unsupportedModifiers.join(', ')));
  return parts.join(' · ');
}

// A read-only preview of a .blend file's visible meshes, read in a worker by our own reader.
export function BlendView({ path, t, onReady, onReadyError }: Pick<ViewProps, 'path' | 'onReady' | 'onReadyError'> & { t: Lookup }) {
  const view = useDesignLoad(
    path,
    {
      kind: 'blend',
      look: LOOK,
      failureText: blendFailureText,
      async load(signal) {
        const bytes = await readBounded(path, BLEND_STORED_LIMIT, signal, { read: 'blendReadFailed', size: 'blendSizeLimit' });
        const result = await readBlendInWorker(bytes.buffer as ArrayBuffer, { signal });
        const textures = await blendTextures(result);
        return {
          objects: blendMeshes(result, textures),
          textures,
          info: (extents) => infoLine(t, result, extents),
          inspect: () => ({
            type: 'blend',
            version: result.version,
            objects: result.objects,
            triangles: result.triangles,
            posed: result.posed,
            textures: textures.filter(Boolean).length,
            unsupportedModifiers: result.unsupportedModifiers,
          }),
        };
      },
    },
    { onReady, onReadyError },
  );
  return <DesignView name="BlendView" t={t} view={view} loading={t('blendLoading')} note={t('blendPreviewNote')} />;
}
