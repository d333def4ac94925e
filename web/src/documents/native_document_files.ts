import { assetUrl } from '../bridge/asset_url';
import {
  binarySourceFingerprint,
  pdfSourceFingerprint,
  readTextFile,
  readTextFileDecoded,
  statFiles,
} from '../bridge/commands';
import type { DocumentFiles } from './document_context';
import { HEX_DUMP_BYTES } from './hex_dump';
import type { FileHead } from './text_reader';

// The first bytes through the asset scheme, never from the cache; the size from Content-Range.
async function readFileHead(path: string): Promise<FileHead> {
  const response = await fetch(assetUrl(path), {
    cache: 'no-store',
    headers: { Range: `bytes=0-${HEX_DUMP_BYTES - 1}` },
  });
  if (!response.ok) throw new Error(`asset read answered ${response.status}`);
  const all = new Uint8Array(await response.arrayBuffer());
  const total = Number(response.headers.get('Content-Range')?.split('/')[1]);
  return { bytes: all.subarray(0, HEX_DUMP_BYTES), totalBytes: Number.isFinite(total) ? total : all.length };
}

export const nativeDocumentFiles: DocumentFiles = {
  readTextFile,
  readTextFileDecoded,
  readFileHead,
  pdfSourceFingerprint,
  binarySourceFingerprint,
  statFiles,
};
