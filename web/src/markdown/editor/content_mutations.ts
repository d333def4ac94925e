// For node views that hold their content in `contentDOM`: the editor reads changes made
// inside the content and the selection; changes to the view's own elements are its own.
import type { ViewMutationRecord } from '@milkdown/kit/prose/view';

export const ignoreOutsideContent = (contentDOM: HTMLElement) => (mutation: ViewMutationRecord): boolean => {
  if (mutation.type === 'selection') return false;
  if (contentDOM === mutation.target && mutation.type === 'attributes') return true;
  return !contentDOM.contains(mutation.target);
};
