import { MARK, REWRITTEN_ATTRIBUTES, RUNTIME_PREFIX, originalMark } from './html_markers';

// The live state of form controls, written into the clone as attributes.
function copyFormState(live: Element, clone: Element): void {
  const liveControls = live.querySelectorAll('input, textarea, option');
  const cloneControls = clone.querySelectorAll('input, textarea, option');
  liveControls.forEach((control, index) => {
    const copy = cloneControls[index];
    if (!copy) return;
    if (control instanceof HTMLInputElement || (control as Element).tagName === 'INPUT') {
      const input = control as HTMLInputElement;
      if (input.type === 'checkbox' || input.type === 'radio') copy.toggleAttribute('checked', input.checked);
      else if (input.type !== 'file' && input.type !== 'password') copy.setAttribute('value', input.value);
    } else if ((control as Element).tagName === 'TEXTAREA') {
      copy.textContent = (control as HTMLTextAreaElement).value;
    } else {
      copy.toggleAttribute('selected', (control as HTMLOptionElement).selected);
    }
  });
}

function restore(element: Element, mark: string, apply: (value: string) => void): void {
  const value = element.getAttribute(mark);
  if (value !== null) apply(value);
}

function restoreElement(element: Element): void {
  for (const attribute of REWRITTEN_ATTRIBUTES) {
    restore(element, originalMark(attribute), (value) => element.setAttribute(attribute, value));
  }
  restore(element, MARK.originalBaseHref, (value) => element.setAttribute('href', value));
  restore(element, MARK.originalStyle, (value) => element.setAttribute('style', value));
  restore(element, MARK.originalStyleText, (value) => {
    element.textContent = value;
  });
  restore(element, MARK.stylesheetRel, (value) => element.setAttribute('rel', value));
  restore(element, MARK.metaRefresh, () => element.setAttribute('http-equiv', 'refresh'));
  restore(element, MARK.titlePresent, (present) => {
    if (present === '1') element.setAttribute('title', element.getAttribute(MARK.titleValue) ?? '');
    else element.removeAttribute('title');
  });
  restore(element, MARK.bodyOutline, (json) => {
    const saved = JSON.parse(json) as { hadStyle: boolean; outline: string };
    const style = (element as HTMLElement).style;
    if (style) style.outline = saved.outline;
    if (!saved.hadStyle && element.getAttribute('style') === '') element.removeAttribute('style');
  });
  element.removeAttribute('contenteditable');
  for (const name of element.getAttributeNames()) {
    if (name.startsWith(RUNTIME_PREFIX)) element.removeAttribute(name);
  }
}

// The author's document with the user's edits: the prepared frame's root with every runtime change undone.
export function serialiseDocument(root: Element): string {
  const doctype = root.getAttribute(MARK.doctype);
  const clone = root.cloneNode(true) as Element;
  copyFormState(root, clone);
  const added = `[${MARK.base}], [${MARK.charset}], [${MARK.hydratedStylesheet}], [${MARK.viewElement}]`;
  clone.querySelectorAll(added).forEach((element) => element.remove());
  restoreElement(clone);
  clone.querySelectorAll('*').forEach(restoreElement);
  const head = doctype === null ? '<!doctype html>\n' : doctype === '' ? '' : `${doctype}\n`;
  return `${head}${clone.outerHTML}`;
}
