import { useEffect, useMemo, useRef } from 'react';
import type { UiLanguage } from '../../i18n/translate';
import { handleLinkClick } from '../link_clicks';
import { LocalLinkTargets } from '../local_links';
import { useReadingCopy } from '../reading_copy';
import { useReadyNextFrame } from '../ready_next_frame';
import { useViewScrollRestore } from '../scroll_restore';
import { localReferenceResolver } from '../../markdown/local_reference_resolver';
import { renderMarkdownFragment } from '../../markdown/render_markdown';
import 'highlight.js/styles/atom-one-dark.min.css';
import 'katex/dist/katex.min.css';
import '../../markdown/reading_theme.css';

export interface MarkdownReaderProps {
  source: string;
  path?: string;
  language: UiLanguage;
  onReady?(): void;
  // A link to a file on this machine was clicked.
  onOpenLocalFile?(path: string): void;
}

// The reading view of a Markdown document.
export function MarkdownReader({ source, path, language, onReady, onOpenLocalFile }: MarkdownReaderProps) {
  const root = useRef<HTMLDivElement>(null);
  const { fragment, links } = useMemo(() => {
    const targets = new LocalLinkTargets();
    const rendered = renderMarkdownFragment(source, {
      headingIds: true,
      imageLoadingHints: true,
      openExternalLinks: true,
      ...(path ? { resolveLocalResource: localReferenceResolver(path, targets.toUrl) } : {}),
    });
    return { fragment: rendered, links: targets };
  }, [source, path]);
  const openLocal = useRef(onOpenLocalFile);
  openLocal.current = onOpenLocalFile;
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    element.replaceChildren(fragment.cloneNode(true));
    const onClick = (event: MouseEvent) =>
      handleLinkClick(element, event, (href) => {
        const file = links.pathOf(href);
        if (file !== null) openLocal.current?.(file);
        return file !== null;
      });
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [fragment, links]);
  useReadingCopy(root);
  useViewScrollRestore(path, root);
  useReadyNextFrame(onReady, [fragment]);
  return <div ref={root} className={`md-theme-minimal lang-${language}`} data-reading-copy="supported" data-tiru-view="MarkdownReader" />;
}
