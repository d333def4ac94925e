// Puts text on the clipboard from a click. Text still on its way goes through a ClipboardItem,
// so the click still counts when it arrives; otherwise the page's clipboard, else a selected
// text area for engines that copy only inside an editing command.
export async function copyText(text: string | Promise<string>): Promise<void> {
  if (typeof text !== 'string' && typeof ClipboardItem !== 'undefined' && navigator.clipboard?.write) {
    const blob = text.then((value) => new Blob([value], { type: 'text/plain' }));
    return navigator.clipboard.write([new ClipboardItem({ 'text/plain': blob })]);
  }
  const value = await text;
  try {
    await navigator.clipboard.writeText(value);
    return;
  } catch {
    // Fall through to the editing command.
  }
  const area = document.createElement('textarea');
  area.value = value;
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.append(area);
  area.select();
  const copied = document.execCommand('copy');
  area.remove();
  if (!copied) throw new Error('the clipboard refused the text');
}
