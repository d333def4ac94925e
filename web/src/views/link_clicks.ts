import { opener } from '../bridge/plugins';

function decodedFragment(hash: string): string {
  try {
    return decodeURIComponent(hash);
  } catch {
    return hash;
  }
}

function scrollToFragment(root: HTMLElement, fragment: string): void {
  if (fragment === '') {
    root.scrollIntoView({ block: 'start' });
    return;
  }
  const target = Array.from(root.querySelectorAll<HTMLElement>('[id]')).find((element) => element.id === fragment)
    ?? Array.from(root.querySelectorAll<HTMLElement>('[name]')).find((element) => element.getAttribute('name') === fragment);
  target?.scrollIntoView({ block: 'start' });
}

// A click on a link never moves the page: fragments scroll inside the view, web and mail
// addresses go to the system opener, files on this machine go to `openLocal` (it answers whether
// the link was one), anything else does nothing.
export function handleLinkClick(root: HTMLElement, event: MouseEvent, openLocal?: (href: string) => boolean): void {
  const link = (event.target as Element | null)?.closest?.('a[href]');
  if (!link || !root.contains(link)) return;
  event.preventDefault();
  if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
  const href = link.getAttribute('href') ?? '';
  if (href.startsWith('#')) {
    const target = link.getAttribute('target');
    if (target !== null && target !== '' && target !== '_self') return;
    const fragment = decodedFragment(href.slice(1));
    if (window.location.hash !== href) window.history.replaceState(window.history.state, '', href);
    scrollToFragment(root, fragment);
    return;
  }
  if (openLocal?.(href)) return;
  if (/^(?:https?|mailto):/i.test(href)) void opener.openUrl(href).catch(() => undefined);
}
