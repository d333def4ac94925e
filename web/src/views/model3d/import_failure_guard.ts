import { ImportError, ImportErrorCode, type ImportResult, type Importer } from 'online-3d-viewer';
import { DebugLog } from '../../debug/debug_log';
import { modelIndicesHold } from './model_index_check';
import { errorText } from '../../bridge/command_error';

interface ImportCallbacks {
  onImportSuccess(result: ImportResult): void;
  onImportError(error: ImportError): void;
}

const importFailed = () => new ImportError(ImportErrorCode.ImportFailed);

// The library calls neither its loaded nor its failed callback when an importer or its scene
// builder throws, and damaged glTF files (missing scenes, recursive nodes, short vertex arrays,
// indices past the end) make them throw: the view would wait for ever. A throw while importing
// fails the import, and so does a model whose indices the scene builder would trip on.
export function failImportOnThrow(importer: Importer): void {
  const importMainFile = importer.ImportLoadedMainFile.bind(importer);
  importer.ImportLoadedMainFile = (mainFile, settings, callbacks: ImportCallbacks) => {
    const checked: ImportCallbacks = {
      ...callbacks,
      onImportSuccess: (result) => {
        if (modelIndicesHold(result.model)) callbacks.onImportSuccess(result);
        else {
          DebugLog('3d classic import: indices outside their arrays');
          callbacks.onImportError(importFailed());
        }
      },
    };
    try {
      importMainFile(mainFile, settings, checked);
    } catch (error) {
      DebugLog('3d classic import threw:', errorText(error));
      callbacks.onImportError(importFailed());
    }
  };
}
