// Copies from this editor carry this run's token in a private type: only such pastes may
// bring local image paths in.
import { absoluteImageReferences } from './image_references.ts';

const RUN_MARKER_TYPE = 'application/x-tiru-editor-copy';
const RUN_TOKEN = crypto.randomUUID();

export const isOwnCopy = (data: DataTransfer): boolean => data.getData(RUN_MARKER_TYPE) === RUN_TOKEN;

// Marks clipboard data as this run's copy, with image references made absolute so that a
// paste into another document still finds the pictures. Marking twice changes nothing.
export function markOwnCopy(data: DataTransfer, documentPath: string | null): void {
  if (isOwnCopy(data)) return;
  data.setData(RUN_MARKER_TYPE, RUN_TOKEN);
  if (!documentPath) return;
  for (const type of ['text/html', 'text/plain']) {
    const value = data.getData(type);
    if (value !== '') data.setData(type, absoluteImageReferences(value, documentPath));
  }
}
