// Save as for the CAD view until the shell's save-as flow takes the cad targets: asks for the
// target with the program's save dialog and writes the PDF, the edited drawing or a copy of
// the original.
import { readFileBytes, writeBinaryFile } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import { folderOf } from '../../documents/paths';
import { askSavePath } from '../../documents/save_path';
import type { CadViewApi } from '../view_contract';
import { drawingTitle, messageOf } from './cad_load';

export async function saveCadAs(path: string, extension: string, api: CadViewApi | null): Promise<void> {
  if (!api) return;
  try {
    const target = await askSavePath(`${drawingTitle(path)}.${extension}`, extension, folderOf(path) || null);
    if (!target) return;
    if (extension === 'pdf') {
      const { bytes, pages } = await api.exportPdf();
      await writeBinaryFile(target, bytes);
      api.saved('pdf', pages);
    } else {
      const bytes = (await api.editedFile()) ?? new Uint8Array(await readFileBytes(path));
      await writeBinaryFile(target, bytes);
      api.saved('file');
    }
    DebugLog('cad saved as:', target);
  } catch (error) {
    const reason = messageOf(error);
    DebugLog('cad save as FAILED:', reason);
    api.failed(reason);
  }
}
