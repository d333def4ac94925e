import { assetUrl } from '../../bridge/asset_url';
import { readFileBytes } from '../../bridge/commands/file_commands';
import { DebugLog } from '../../debug/debug_log';
import { convertStepInWorker } from '../../workers/reader_workers';
import { collectGltfResources } from './gltf_companions';
import { collectCompanions } from './obj_companions';
import { fileNameOf, formatOf, isStepPath, STEP_PAGE_LIMIT } from './model_load_plan';

// The files the model viewer library is given: the model first, then its companions.
export async function classicFiles(path: string, stepGlbPath: string | undefined, signal: AbortSignal): Promise<File[]> {
  const name = fileNameOf(path);
  if (isStepPath(path)) {
    const glbName = name.replace(/\.(step|stp)$/i, '.glb');
    return [new File([await stepGlb(path, stepGlbPath, signal)], glbName)];
  }
  const bytes = new Uint8Array(await readFileBytes(path));
  const files = [new File([bytes], name)];
  const format = formatOf(path);
  if (format === 'obj') {
    const companions = await collectCompanions(path, bytes, readFileBytes);
    DebugLog('obj companions:', companions.map((file) => file.name));
    for (const companion of companions) files.push(new File([companion.bytes], companion.name));
  } else if (format === 'gltf') {
    for (const resource of await collectGltfResources(path, bytes, readFileBytes)) files.push(new File([resource.bytes], resource.name));
  }
  return files;
}

async function stepGlb(path: string, stepGlbPath: string | undefined, signal: AbortSignal): Promise<ArrayBuffer | Uint8Array<ArrayBuffer>> {
  if (stepGlbPath) {
    const response = await fetch(assetUrl(stepGlbPath), { signal });
    if (!response.ok) throw new Error('stepInvalidFile');
    return response.arrayBuffer();
  }
  DebugLog('step: native unavailable, wasm fallback:', fileNameOf(path));
  const bytes = await readFileBytes(path);
  if (bytes.byteLength > STEP_PAGE_LIMIT) throw new Error('stepSizeLimit');
  return (await convertStepInWorker(bytes, { signal })) as Uint8Array<ArrayBuffer>;
}
