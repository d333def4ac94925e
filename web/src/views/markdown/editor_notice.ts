// A short spoken notice over the block editor ("Block copied", "This block couldn't be inserted").
export type ShowNotice = (text: string, durationMs: number) => void;

export function editorNotice(canvas: HTMLElement): { show: ShowNotice; dispose(): void } {
  const element = canvas.ownerDocument.createElement('div');
  element.className = 'tiru-editor-notice';
  element.setAttribute('role', 'status');
  element.setAttribute('aria-live', 'polite');
  element.hidden = true;
  canvas.append(element);
  let timer = 0;
  return {
    show(text, durationMs) {
      window.clearTimeout(timer);
      element.textContent = text;
      element.hidden = false;
      timer = window.setTimeout(() => {
        element.hidden = true;
        element.textContent = '';
      }, durationMs);
    },
    dispose() {
      window.clearTimeout(timer);
      element.remove();
    },
  };
}
