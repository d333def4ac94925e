import { installReadingCopy } from '../reading_copy';
import { deckTools } from './deck_tools';
import { MARK } from './html_markers';
import { keepPosition, type FramePosition, type PositionReport } from './position_keeper';

export interface FrameHelperConfig extends FramePosition {
  // The file's name and path: links to them with a fragment stay in the document.
  name: string;
  path: string;
}

// What the helper tells the page; the frame cannot be reached otherwise while its scripts run.
export type FrameMessage =
  | ({ tiruFrame: true; type: 'position' } & PositionReport)
  | { tiruFrame: true; type: 'link'; href: string }
  | { tiruFrame: true; type: 'ready' };

// Runs inside the sandboxed frame before the document's own scripts. Self-contained: its source is injected.
function frameHelper(tools: typeof deckTools, keep: typeof keepPosition, copy: typeof installReadingCopy, config: FrameHelperConfig): void {
  const win = window;
  const doc = document;
  const post = (message: Record<string, unknown>) => win.parent.postMessage({ tiruFrame: true, ...message }, '*');
  // A link into this very document: its fragment ('' for the top), else null.
  const fragmentOf = (href: string): string | null => {
    if (href.startsWith('#')) return href.slice(1);
    const hash = href.indexOf('#');
    const target = (hash < 0 ? href : href.slice(0, hash)).replace(/^\.\//, '');
    const fragment = hash < 0 ? '' : href.slice(hash + 1);
    const same = (a: string, b: string) => (/^[a-z]:/i.test(b) ? a.toLowerCase() === b.toLowerCase() : a === b);
    return same(target, config.name) || same(target, config.path) ? fragment : null;
  };
  const jump = (fragment: string) => {
    let name = fragment;
    try {
      name = decodeURIComponent(fragment);
    } catch {
      // kept as written
    }
    if (name === '') return win.scrollTo(0, 0);
    (doc.getElementById(name) ?? doc.getElementsByName(name)[0])?.scrollIntoView();
  };

  doc.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    const link = (event.target as Element | null)?.closest?.('a[href]') as HTMLAnchorElement | null;
    if (!link) return;
    const target = link.getAttribute('target') ?? '';
    const fragment = fragmentOf(link.getAttribute('href') ?? '');
    if (fragment !== null && (target === '' || target === '_self')) {
      event.preventDefault();
      win.location.hash = fragment;
      return jump(fragment);
    }
    if (/^(https?|mailto):/i.test(link.href)) {
      event.preventDefault();
      post({ type: 'link', href: link.href });
    }
  });

  const start = () => {
    copy(doc.documentElement);
    keep(win, tools, config, (position) => post({ type: 'position', ...position }));
    post({ type: 'ready' });
  };
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start);
  else start();
}

// The helper as a script element's text.
function frameHelperScript(config: FrameHelperConfig): string {
  const source = `(${frameHelper.toString()})(${deckTools.toString()}, ${keepPosition.toString()}, ${installReadingCopy.toString()}, ${JSON.stringify(config)});`;
  // Closing tags inside the JSON must not end the script element.
  return source.replace(/<\/(script)/gi, '<\\/$1');
}

// Puts the helper first into the prepared document's head, marked so that serialisation drops it.
export function withFrameHelper(html: string, config: FrameHelperConfig): string {
  const script = `<script ${MARK.viewElement}="helper">${frameHelperScript(config)}</script>`;
  const head = /<head\b[^>]*>/i.exec(html);
  if (head) return `${html.slice(0, head.index + head[0].length)}${script}${html.slice(head.index + head[0].length)}`;
  return `${script}${html}`;
}
