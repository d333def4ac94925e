import { assetUrl } from '../bridge/asset_url';

export interface BoundedReadTexts {
  // The response failed or had no body.
  read: string;
  // More than the limit arrived.
  size: string;
}

// Reads a local file whole through the asset scheme, giving up as soon as more than
// `limit` bytes have arrived.
export function readBounded(path: string, limit: number, signal: AbortSignal, texts: BoundedReadTexts): Promise<Uint8Array> {
  return readUrlBounded(assetUrl(path), limit, signal, texts);
}

export async function readUrlBounded(url: string, limit: number, signal: AbortSignal, texts: BoundedReadTexts): Promise<Uint8Array> {
  const response = await fetch(url, { signal });
  if (!response.ok || !response.body) throw new Error(texts.read);
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) throw new Error(texts.size);
      chunks.push(value);
    }
  } finally {
    await reader.cancel().catch(() => {});
    reader.releaseLock();
  }
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
