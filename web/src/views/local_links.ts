import { assetUrl } from '../bridge/asset_url';

// Remembers which addresses in a rendered document stand for files on this machine, so a
// click on such a link opens the file in the program instead of loading the address.
export class LocalLinkTargets {
  private readonly paths = new Map<string, string>();

  readonly toUrl = (path: string): string => {
    const url = assetUrl(path);
    this.paths.set(url, path);
    return url;
  };

  pathOf(href: string): string | null {
    if (/^file:/i.test(href)) return filePath(href);
    const bare = href.split('#', 1)[0]!;
    return this.paths.get(bare) ?? this.paths.get(bare.split('?', 1)[0]!) ?? null;
  }
}

function filePath(href: string): string | null {
  try {
    const url = new URL(href);
    if (url.host !== '' && url.host !== 'localhost') return null;
    const path = decodeURIComponent(url.pathname);
    return path.startsWith('/') ? path : null;
  } catch {
    return null;
  }
}
