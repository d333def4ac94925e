import { loadOfficeSource, type OfficeSourceServices } from '../office/office_package_source';

// A presentation is always read whole: the drawing library needs every member at once.

export const PRESENTATION_LIMIT_BYTES = 1024 * 1024 * 1024;
export const PRESENTATION_TOO_LARGE = 'presentation is too large to open (over 1 GiB)';

export interface PresentationRequest {
  path: string;
  generation: number;
  sourceBytes?: Uint8Array | null;
}

export async function readPresentation(request: PresentationRequest, services: OfficeSourceServices): Promise<Uint8Array> {
  if (!request.sourceBytes) {
    const size = await services.fileSize(request.path);
    if (size !== null && size > PRESENTATION_LIMIT_BYTES) throw new Error(PRESENTATION_TOO_LARGE);
  }
  return (await loadOfficeSource(request, services)).bytes;
}
