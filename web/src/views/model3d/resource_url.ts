// Files a glTF names beside it are fetched through the asset scheme; URLs that already
// name a source (asset, blob, data, web addresses) are left alone.
const ABSOLUTE_URL = /^(?:asset:|blob:|data:|https?:)/i;

export function folderOf(path: string): { folder: string; separator: string } {
  const separator = path.includes('\\') && !path.includes('/') ? '\\' : '/';
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return { folder: path.slice(0, cut + 1), separator };
}

export function resourceUrlModifier(modelPath: string, toAssetUrl: (path: string) => string): (url: string) => string {
  const { folder, separator } = folderOf(modelPath);
  return (url) => {
    if (ABSOLUTE_URL.test(url)) return url;
    let name = url;
    try {
      name = decodeURIComponent(url);
    } catch {
      // A stray "%" is taken literally.
    }
    return toAssetUrl(folder + name.replace(/[\\/]/g, separator));
  };
}
