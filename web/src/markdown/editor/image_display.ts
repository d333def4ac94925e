// The URL an image block loads: web, data and asset sources as they are, the document's
// local references through the asset URL of the file they name.
import { localReferenceResolver } from '../local_reference_resolver.ts';

const SHOWN_AS_IS = /^(?:data:|blob:|https?:|asset:)/i;

export function imageDisplayResolver(documentPath: string | null, toAssetUrl: (path: string) => string): (source: string) => string {
  if (!documentPath) return (source) => source;
  const resolve = localReferenceResolver(documentPath, toAssetUrl);
  return (source) => {
    if (SHOWN_AS_IS.test(source.trim())) return source;
    try {
      return resolve(source);
    } catch {
      return source;
    }
  };
}
