// Where pasted, dropped and uploaded images are kept: the document's asset folder, or a
// data URI while the document has no path yet.
import { copyMarkdownAsset, fileToDataUri, saveMarkdownAsset } from '../../bridge/commands';
import type { ImageStore } from './media_blocks.ts';

export interface AssetCommands {
  saveMarkdownAsset(docPath: string, name: string, data: string): Promise<string>;
  copyMarkdownAsset(docPath: string, source: string): Promise<string>;
  fileToDataUri(path: string): Promise<string>;
}

const NATIVE_ASSETS: AssetCommands = { saveMarkdownAsset, copyMarkdownAsset, fileToDataUri };

export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('image read failed')));
    reader.onerror = () => reject(new Error('image read failed'));
    reader.readAsDataURL(file);
  });
}

// A pasted screenshot often has no useful name; its type gives the extension.
function assetName(file: File): string {
  if (file.name.trim() !== '') return file.name;
  const subtype = /^image\/([a-z0-9.+-]+)$/i.exec(file.type)?.[1]?.toLowerCase().replace('jpeg', 'jpg').replace('svg+xml', 'svg');
  return `image.${subtype ?? 'png'}`;
}

export function documentImageStore(documentPath: string | null, commands: AssetCommands = NATIVE_ASSETS): ImageStore {
  return {
    async fromFile(file) {
      const dataUrl = await readAsDataUrl(file);
      if (!documentPath) return dataUrl;
      return commands.saveMarkdownAsset(documentPath, assetName(file), dataUrl.slice(dataUrl.indexOf(',') + 1));
    },
    fromPath: (path) => (documentPath ? commands.copyMarkdownAsset(documentPath, path) : commands.fileToDataUri(path)),
  };
}

