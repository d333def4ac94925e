import { useEffect, useMemo, useRef } from 'react';
import { assetUrl } from '../../bridge/asset_url';
import { opener } from '../../bridge/plugins';
import type { UiLanguage } from '../../i18n/translate';
import { useReadingCopy } from '../reading_copy';
import { useReadyNextFrame } from '../ready_next_frame';
import { useViewScrollRestore } from '../scroll_restore';
import { localReferenceResolver } from '../../markdown/local_reference_resolver';
import { renderMarkdownFragment } from '../../markdown/render_markdown';

export interface MarkdownReaderProps {
  source: string;
  path?: string;
  language: UiLanguage;
  onReady?(): void;
}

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
// addresses go to the system opener, anything else does nothing.
function handleLinkClick(root: HTMLElement, event: MouseEvent): void {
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
  if (/^(?:https?|mailto):/i.test(href)) void opener.openUrl(href).catch(() => undefined);
}

// The reading view of a Markdown document.
export function MarkdownReader({ source, path, language, onReady }: MarkdownReaderProps) {
  const root = useRef<HTMLDivElement>(null);
  const fragment = useMemo(
    () =>
      renderMarkdownFragment(source, {
        headingIds: true,
        imageLoadingHints: true,
        openExternalLinks: true,
        ...(path ? { resolveLocalResource: localReferenceResolver(path, (file) => assetUrl(file)) } : {}),
      }),
    [source, path],
  );
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    element.replaceChildren(fragment.cloneNode(true));
    const onClick = (event: MouseEvent) => handleLinkClick(element, event);
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [fragment]);
  useReadingCopy(root);
  useViewScrollRestore(path, root);
  useReadyNextFrame(onReady, [fragment]);
  return <div ref={root} className={`md-theme-minimal lang-${language}`} data-reading-copy="supported" data-tiru-view="MarkdownReader" />;
}
