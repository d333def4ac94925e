import { assetUrl } from '../../bridge/asset_url';
import { binarySourceFingerprint, readOfficeIndex, readOfficeRange } from '../../bridge/commands/doc_commands';
import { statFiles } from '../../bridge/commands/file_commands';
import type { OfficeSourceServices } from './office_package_source';

// The package source's services over the bridge; the page always runs with one installed
// (the program's, or the fake outside it).
export const bridgeOfficeServices: OfficeSourceServices = {
  inApplication: true,
  async fileSize(path) {
    try {
      const [meta] = await statFiles([path]);
      return meta?.size ?? null;
    } catch {
      return null;
    }
  },
  fingerprint: binarySourceFingerprint,
  readIndex: readOfficeIndex,
  readRange: readOfficeRange,
  fileUrl: (path) => assetUrl(path),
  fetch: (url, init) => fetch(url, init),
};
