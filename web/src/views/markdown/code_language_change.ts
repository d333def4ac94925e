// Notices a change of one code block's language, so that when it is the only change since
// the last report the page rewrites just that fence line instead of re-spelling the block.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, type Transaction } from '@milkdown/kit/prose/state';
import { AttrStep } from '@milkdown/kit/prose/transform';
import { retagFence, type FenceRetag } from '../../markdown/code_fence_language';
import type { Publication, RoundTripSession } from '../../markdown/round_trip_session';

function languageRetag(tr: Transaction): FenceRetag | null {
  const [step, ...rest] = tr.steps;
  if (!(step instanceof AttrStep) || rest.length > 0 || step.attr !== 'language') return null;
  const node = tr.before.nodeAt(step.pos);
  if (node?.type.name !== 'code_block') return null;
  const code = node.textContent;
  const oldLanguage = String(node.attrs.language ?? '');
  const newLanguage = String(step.value ?? '');
  if (oldLanguage === newLanguage) return null;
  const twins: number[] = [];
  tr.before.descendants((other: Node, pos) => {
    if (other.type.name === 'code_block' && other.textContent === code && String(other.attrs.language ?? '') === oldLanguage) twins.push(pos);
    return other.type.name !== 'code_block';
  });
  return { code, oldLanguage, newLanguage, occurrence: twins.indexOf(step.pos), occurrences: twins.length };
}

export interface CodeLanguageChanges {
  plugin: Plugin;
  // The session's answer for the editor's new text: a lone language change rewrites only
  // its fence line in the published text; anything else merges as usual.
  publication(session: RoundTripSession, text: string): Publication;
}

export function codeLanguageChanges(): CodeLanguageChanges {
  let latest: FenceRetag | null = null;
  const plugin = new Plugin({
    filterTransaction(tr) {
      if (tr.docChanged) latest = languageRetag(tr) ?? latest;
      return true;
    },
  });
  return {
    plugin,
    publication(session, text) {
      const retag = latest;
      latest = null;
      const { markdown, serialisation } = session.published();
      // The editor's old and new texts must differ in that fence line only (the blank lines
      // of the caret's trailing paragraph aside): then nothing else changed.
      const onlyThatLine = retag !== null && serialisation !== null && retagFence(serialisation, retag)?.trimEnd() === text.trimEnd();
      const exact = onlyThatLine ? retagFence(markdown, retag) : null;
      return exact ? session.registerExact(text, exact) : session.next(text);
    },
  };
}
