// Agent user-interface control: a snapshot of the visible controls and the document text, then one action
// on a control of that snapshot, all through the page's own elements.
import type { ActiveViewer } from '../capture/active_viewer';
import {
  ACTION_NOTE,
  CONTROL_KEYS,
  ControlErrors as E,
  isBoundedNumber,
  isNativeAbsolutePath,
  MAX_FILL,
  MAX_TEXT,
  SNAPSHOT_ACTIONS,
  SNAPSHOT_NOTE,
  VIEWER_ACTIONS,
  type AgentControlRequest,
} from './ui_control_request';
import { collectControls, controlRecord, isDisabled, isVisible, USER_ONLY_ATTRIBUTE } from './ui_controls';

export interface ControlContext {
  path: string | null;
  kind: string | null;
  generation: number;
  loading: boolean;
  error: string | null;
}

export interface AgentControlDeps {
  doc: Document;
  context(): ControlContext;
  // Refuses by throwing; its message is the answer.
  openFile(path: string): Promise<void>;
  viewer(path: string | null): ActiveViewer | null;
  capture(element: HTMLElement): Promise<string>;
  skin(command: unknown): Promise<Record<string, unknown>>;
  newId(): string;
  visible?(element: Element): boolean;
}

const fail = (message: string): never => {
  throw new Error(message);
};

const DOCUMENT_AREA = '[data-tiru-document]';

// The body of a reachable embedded frame inside the element.
function frameDocument(area: Element): Document | null {
  for (const frame of area.querySelectorAll('iframe')) {
    try {
      if (frame.contentDocument?.body) return frame.contentDocument;
    } catch {
      // Another origin's frame cannot be reached.
    }
  }
  return null;
}

const renderedText = (element: HTMLElement) => (typeof element.innerText === 'string' ? element.innerText : (element.textContent ?? ''));

export class AgentControl {
  private snapshotId: string | null = null;
  private snapshotContext = '';
  private controls: Element[] = [];

  constructor(private readonly deps: AgentControlDeps) {}

  async execute(request: AgentControlRequest): Promise<Record<string, unknown>> {
    if (request.op === 'skin') return this.deps.skin(request.skin);
    const context = this.deps.context();
    if (typeof request.expectedPath === 'string' && request.expectedPath !== context.path) fail(E.pathChanged);
    if (request.op === 'snapshot') return this.snapshot(request.png === true);
    if (request.snapshot !== this.snapshotId || this.snapshotId === null || JSON.stringify(context) !== this.snapshotContext) fail(E.stale);
    try {
      await this.act(request, context);
    } finally {
      // Every action needs a fresh look first.
      this.snapshotId = null;
      this.controls = [];
    }
    return { dispatched: true, note: ACTION_NOTE };
  }

  private async snapshot(png: boolean): Promise<Record<string, unknown>> {
    const { doc } = this.deps;
    const context = this.deps.context();
    this.snapshotId = this.deps.newId();
    this.snapshotContext = JSON.stringify(context);
    this.controls = collectControls(doc, this.deps.visible ?? isVisible);
    const area = doc.querySelector<HTMLElement>(DOCUMENT_AREA);
    const text = area ? renderedText(area) : '';
    const viewer = this.deps.viewer(context.path);
    const result: Record<string, unknown> = {
      snapshot: this.snapshotId,
      context,
      text: text.slice(0, MAX_TEXT),
      textTruncated: text.length > MAX_TEXT,
      controls: this.controls.map(controlRecord),
      viewer: viewer ? viewer.inspect() : null,
      actions: SNAPSHOT_ACTIONS,
      note: SNAPSHOT_NOTE,
    };
    if (png) result.image = await this.capture(context, area);
    return result;
  }

  private async capture(context: ControlContext, area: HTMLElement | null): Promise<string> {
    if (context.error !== null) fail(context.error);
    if (context.loading) fail(E.loading);
    const before = JSON.stringify(context);
    const viewer = this.deps.viewer(context.path);
    let image: string;
    if (viewer) image = await viewer.capture();
    else {
      if (!area) return fail(E.noDocument);
      image = await this.deps.capture(frameDocument(area)?.body ?? area);
    }
    if (JSON.stringify(this.deps.context()) !== before) fail(E.changedWhileCapturing);
    return image;
  }

  private async act(request: AgentControlRequest, context: ControlContext): Promise<void> {
    switch (request.op) {
      case 'open':
        if (!isNativeAbsolutePath(request.path)) fail(E.badOpenPath);
        return this.deps.openFile(request.path as string);
      case 'viewer':
        return this.camera(request.viewer, context);
      case 'scroll':
        if (request.target === undefined) return this.scrollDocument(request.amount);
    }
    const control = this.control(request.target);
    switch (request.op) {
      case 'click':
        return (control as HTMLElement).click();
      case 'fill':
        return fillControl(control, request.value);
      case 'press':
        return pressKey(control, request.key);
      case 'scroll':
        if (!isBoundedNumber(request.amount)) fail(E.badAmount);
        return control.scrollBy({ top: request.amount as number, behavior: 'instant' });
    }
  }

  private control(target: unknown): Element {
    const index = typeof target === 'string' && /^e[1-9]\d*$/.test(target) ? Number(target.slice(1)) - 1 : -1;
    const control = this.controls[index];
    if (!control) return fail(E.unavailable);
    if (control.closest(`[${USER_ONLY_ATTRIBUTE}]`)) fail(E.userOnly);
    if (!control.isConnected || !(this.deps.visible ?? isVisible)(control) || isDisabled(control)) fail(E.unavailable);
    return control;
  }

  private async camera(action: unknown, context: ControlContext): Promise<void> {
    const record = typeof action === 'object' && action !== null ? (action as Record<string, unknown>) : {};
    if (!VIEWER_ACTIONS.includes(record.action as (typeof VIEWER_ACTIONS)[number])) fail(E.badViewerAction);
    for (const field of ['x', 'y', 'factor']) {
      if (record[field] !== undefined && !isBoundedNumber(record[field])) fail(E.badCameraValue);
    }
    const viewer = this.deps.viewer(context.path);
    if (!viewer || typeof viewer.act !== 'function') fail(E.noCamera);
    await viewer!.act(record as { action: string });
  }

  private scrollDocument(amount: unknown): void {
    const container = scrollContainer(this.deps.doc);
    if (!container || !isBoundedNumber(amount)) fail(E.badScroll);
    container!.scrollBy({ top: amount as number, behavior: 'instant' });
  }
}

// The document area when it scrolls, else its first descendant that does, else an embedded frame's page.
function scrollContainer(doc: Document): Element | null {
  const area = doc.querySelector<HTMLElement>(DOCUMENT_AREA);
  if (!area) return null;
  const view = doc.defaultView;
  const scrolls = (element: Element) => {
    if (element.scrollHeight - element.clientHeight <= 2) return false;
    const overflow = view?.getComputedStyle(element).overflowY;
    return overflow === 'auto' || overflow === 'scroll';
  };
  if (scrolls(area)) return area;
  for (const element of area.querySelectorAll('*')) if (scrolls(element)) return element;
  return frameDocument(area)?.scrollingElement ?? null;
}

// The element type's own value setter, so that the page's components notice the change.
function setNativeValue(control: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement, value: string): void {
  const prototype = Object.getPrototypeOf(control) as object;
  const setter = Object.getOwnPropertyDescriptor(prototype, 'value')?.set;
  if (setter) setter.call(control, value);
  else control.value = value;
  const EventType = control.ownerDocument.defaultView?.Event ?? Event;
  control.dispatchEvent(new EventType('input', { bubbles: true }));
  control.dispatchEvent(new EventType('change', { bubbles: true }));
}

const NATIVE_INPUTS = new Set(['password', 'file', 'hidden']);

function fillControl(control: Element, value: unknown): void {
  if (typeof value !== 'string' || value.length > MAX_FILL) fail(E.badValue);
  const text = value as string;
  const tag = control.tagName.toLowerCase();
  if (tag === 'input' || tag === 'textarea' || tag === 'select') {
    const field = control as HTMLInputElement;
    if (tag !== 'select' && field.readOnly) fail(E.readOnly);
    if (tag === 'input' && NATIVE_INPUTS.has(field.type)) fail(E.nativeInput);
    return setNativeValue(field, text);
  }
  if ((control as HTMLElement).isContentEditable || control.getAttribute('contenteditable') === 'true') {
    const doc = control.ownerDocument;
    (control as HTMLElement).focus();
    const range = doc.createRange();
    range.selectNodeContents(control);
    const selection = doc.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(range);
    if (typeof doc.execCommand !== 'function' || !doc.execCommand('insertText', false, text)) fail(E.editorRejected);
    return;
  }
  fail(E.notEditable);
}

function pressKey(control: Element, key: unknown): void {
  if (!CONTROL_KEYS.includes(key as (typeof CONTROL_KEYS)[number])) fail(E.badKey);
  (control as HTMLElement).focus();
  const KeyEvent = control.ownerDocument.defaultView?.KeyboardEvent ?? KeyboardEvent;
  for (const type of ['keydown', 'keyup']) control.dispatchEvent(new KeyEvent(type, { key: key as string, bubbles: true, cancelable: true }));
}
