// Save as for the CAD view until the shell's save-as flow takes the cad targets: asks for the
// target with the program's save dialog and writes the PDF, the edited drawing or a copy of
// the original.
import { readFileBytes, writeBinaryFile } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import { baseName, folderOf } from '../../documents/paths';
import { askSavePath } from '../../documents/save_path';
import type { CadViewApi } from '../view_contract';

export async function saveCadAs(path: string, extension: string, api: CadViewApi | null): Promise<void> {
  if (!api) return;
  const name = baseName(path);
  const stem = name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name;
  try {
    const target = await askSavePath(`${stem}.${extension}`, extension, folderOf(path) || null);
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
    const reason = error instanceof Error ? error.message : String(error);
    DebugLog('cad save as FAILED:', reason);
    api.failed(reason);
  }
}
