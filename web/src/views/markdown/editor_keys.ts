// The shell's keys inside the block editor: save sees the last keystroke, the page title
// is protected (also from cutting everything), and a typed space runs the list-item rules.
import { Plugin } from '@milkdown/kit/prose/state';
import { listItemSpaceRule } from '../../markdown/editor/list_input_rules';
import { pageTitle, applyTitleKey, emptyPage, selectsWholeDocument, titleKeyDecision, titleKeyFacts } from '../../markdown/editor/page_title';

export interface EditorKeysOptions {
  // Reports a change not yet reported; answers whether there was one.
  flush(): boolean;
}

const TITLE_KEYS = new Set(['Backspace', 'Delete', 'Enter']);
const AFTER_COMPOSITION_MS = 50;

const isSave = (event: KeyboardEvent) => (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 's';

// The page's save listens on the window: it gets an equal key press once the text is reported.
function resendToWindow(event: KeyboardEvent): void {
  const init: KeyboardEventInit = { key: event.key, code: event.code, ctrlKey: event.ctrlKey, metaKey: event.metaKey, shiftKey: false, altKey: false, bubbles: true, cancelable: true };
  requestAnimationFrame(() => window.setTimeout(() => window.dispatchEvent(new KeyboardEvent('keydown', init)), 0));
}

export function editorKeys({ flush }: EditorKeysOptions): Plugin {
  let compositionEnded = -Infinity;
  return new Plugin({
    // Cutting the whole page leaves an empty title and an empty paragraph, as clearing it does.
    appendTransaction(transactions, before, after) {
      const cut = transactions.some((tr) => tr.getMeta('uiEvent') === 'cut');
      return cut && pageTitle(before.doc) !== null && selectsWholeDocument(before) ? emptyPage(after) : null;
    },
    props: {
      handleDOMEvents: {
        compositionend: () => {
          compositionEnded = performance.now();
          return false;
        },
      },
      handleKeyDown(view, event) {
        if (isSave(event)) {
          if (!flush()) return false;
          event.preventDefault();
          event.stopPropagation();
          resendToWindow(event);
          return true;
        }
        if (!TITLE_KEYS.has(event.key)) return false;
        const composing = view.composing || event.isComposing || performance.now() - compositionEnded < AFTER_COMPOSITION_MS;
        if (event.key === 'Enter' && composing) return pageTitle(view.state.doc) !== null;
        const decision = titleKeyDecision(titleKeyFacts(view.state, event, false));
        const result = applyTitleKey(view.state, decision);
        if (result === null) return false;
        if (result !== true) view.dispatch(result);
        return true;
      },
      handleTextInput(view, _from, _to, text) {
        if (text !== ' ' || view.composing) return false;
        const tr = listItemSpaceRule(view.state);
        if (!tr) return false;
        view.dispatch(tr);
        return true;
      },
    },
  });
}
