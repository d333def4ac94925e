// The controls an agent can see and operate: which elements count, how they are labelled and described.
import { MAX_CONTROLS, MAX_LABEL } from './ui_control_request';

// Destructive confirmations carry this attribute: agent control never lists nor presses them.
export const USER_ONLY_ATTRIBUTE = 'data-tiru-user-only';
export const userOnly = { [USER_ONLY_ATTRIBUTE]: '' } as const;

const CONTROL_SELECTOR = [
  'button',
  'input',
  'textarea',
  'select',
  '[role="button"]',
  '[role="menuitem"]',
  '[role="tab"]',
  '[role="switch"]',
  '[contenteditable="true"]',
  'video',
  'audio',
].join(',');

// The chat panel and its ear button are the agent's own side of the window.
const OWN_UI = '.tiru-agent-panel, .tiru-agent-ear, [data-tiru-agent-operating]';

export interface ControlRecord {
  id: string;
  role: string;
  label: string;
  disabled: boolean;
  value?: string;
  checked?: boolean;
}

const tagOf = (element: Element) => element.tagName.toLowerCase();

export function isVisible(element: Element): boolean {
  const box = element.getBoundingClientRect();
  if (box.width === 0 || box.height === 0) return false;
  const style = element.ownerDocument.defaultView?.getComputedStyle(element);
  return !style || (style.display !== 'none' && style.visibility !== 'hidden');
}

export function isDisabled(element: Element): boolean {
  return (element as HTMLButtonElement).disabled === true || element.getAttribute('aria-disabled') === 'true';
}

const isInput = (element: Element): element is HTMLInputElement => tagOf(element) === 'input';

export function controlLabel(element: Element): string {
  const present = (text: string | null | undefined) => (text && text.trim() !== '' ? text.trim() : null);
  const label =
    present(element.getAttribute('aria-label')) ??
    present(element.getAttribute('title')) ??
    present(element.getAttribute('placeholder')) ??
    present(element.closest('label')?.textContent) ??
    present(element.textContent) ??
    tagOf(element);
  return label.slice(0, MAX_LABEL);
}

export function controlRecord(element: Element, index: number): ControlRecord {
  const record: ControlRecord = {
    id: `e${index + 1}`,
    role: element.getAttribute('role') ?? tagOf(element),
    label: controlLabel(element),
    disabled: isDisabled(element),
  };
  // A password's value never leaves the page.
  if (isInput(element) && element.type !== 'password') {
    record.value = element.value;
    record.checked = element.checked;
  }
  return record;
}

// The first 400 visible controls in document order, outside the agent's own UI and the user-only ones.
export function collectControls(root: ParentNode, visible: (element: Element) => boolean = isVisible): Element[] {
  const found: Element[] = [];
  for (const element of root.querySelectorAll(CONTROL_SELECTOR)) {
    if (element.closest(OWN_UI) || element.closest(`[${USER_ONLY_ATTRIBUTE}]`)) continue;
    if (!visible(element)) continue;
    found.push(element);
    if (found.length === MAX_CONTROLS) break;
  }
  return found;
}
