import { useEffect, useMemo, useRef } from 'react';
import { assetUrl } from '../../bridge/asset_url';
import type { UiLanguage } from '../../i18n/translate';
import { handleLinkClick } from '../link_clicks';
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
