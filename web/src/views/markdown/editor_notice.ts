// A short spoken notice over the block editor ("Block copied", "This block couldn't be inserted").
export type NoticeKind = 'loading' | 'success' | 'error';

export type ShowNotice = (text: string, durationMs: number, kind?: NoticeKind) => void;

export function editorNotice(canvas: HTMLElement): { show: ShowNotice; dispose(): void } {
  const element = canvas.ownerDocument.createElement('div');
  element.className = 'tiru-editor-notice editor-notice';
  element.setAttribute('role', 'status');
  element.setAttribute('aria-live', 'polite');
  element.hidden = true;
  canvas.append(element);
  let timer = 0;
  const hide = () => {
    element.hidden = true;
    element.textContent = '';
  };
  return {
    // A duration of 0 keeps the notice until the next one.
    show(text, durationMs, kind = 'success') {
      window.clearTimeout(timer);
      element.textContent = text;
      element.className = `tiru-editor-notice editor-notice is-${kind}`;
      element.hidden = false;
      if (durationMs > 0) timer = window.setTimeout(hide, durationMs);
    },
    dispose() {
      window.clearTimeout(timer);
      element.remove();
    },
  };
}
