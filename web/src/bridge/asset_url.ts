import { assetSchemeUrl } from './native_transport';
import { getTransport } from './transport';

// The URL under which the page loads a local file (absolute path). Audio and video
// elements need `media: true`.
export function assetUrl(path: string, options: { media?: boolean } = {}): string {
  const transport = getTransport();
  return transport.assetUrl ? transport.assetUrl(path, options.media ? 'media' : 'file') : assetSchemeUrl(path);
}
