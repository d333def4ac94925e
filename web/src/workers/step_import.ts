import { meshesToGlb, StepFailure, type ImportedMesh } from './step_to_glb';
import { errorText } from '../bridge/command_error';

// The importer module, as far as the conversion uses it.
export interface StepImporter {
  ReadStepFile(bytes: Uint8Array, params: object | null): { success: boolean; meshes?: ImportedMesh[] };
  HEAP8: Int8Array;
}

// Tessellation within a thousandth of the model's box and half a radian.
export const STEP_READ_OPTIONS = {
  linearUnit: 'millimeter',
  linearDeflectionType: 'bounding_box_ratio',
  linearDeflection: 0.001,
  angularDeflection: 0.5,
} as const;

const HEAP_CEILING = 2_147_483_648;

export function convertStep(importer: StepImporter, bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  const result = importer.ReadStepFile(bytes, STEP_READ_OPTIONS);
  if (!result.success) throw new StepFailure('stepInvalidFile');
  const meshes = result.meshes ?? [];
  // At the ceiling, a mesh without triangles means the importer ran out of memory part way.
  if (importer.HEAP8.byteLength >= HEAP_CEILING && meshes.some((mesh) => !mesh.index?.array.length)) {
    throw new StepFailure('stepTooLarge');
  }
  return meshesToGlb(meshes);
}

export function stepFailureText(error: unknown): string {
  if (error instanceof StepFailure) return error.key;
  const text = errorText(error);
  return /OOM|out of memory|Cannot enlarge memory/i.test(text) ? 'stepTooLarge' : text;
}
