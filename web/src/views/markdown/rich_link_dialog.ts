// The small dialog that adds a bookmark, audio, video or file block: an address (or a chosen
// file), an optional label, checked before anything is written.
import type { EditorView } from '@milkdown/kit/prose/view';
import { dialog } from '../../bridge/plugins';
import type { UiLanguage } from '../../i18n/translate';
import { element } from '../../markdown/editor/dom_element';
import { checkRichLinkSource, type RichLinkKind } from '../../markdown/editor/link_rules';
import { fillRichLinkPlace, prepareRichLinkPlace, type RichLinkPlace } from '../../markdown/editor/rich_link_insert';
import type { ShowNotice } from './editor_notice';

const TEXTS = {
  en: {
    titles: { bookmark: 'Add web bookmark', audio: 'Add audio', video: 'Add video', file: 'Add file' },
    subtitle: 'Portable Markdown block',
    close: 'Close',
    webAddress: 'Web address',
    address: 'URL or file path',
    browse: 'Browse',
    label: 'Label (optional)',
    labelPlaceholder: 'Use the site or file name when empty',
    escape: 'Esc to cancel',
    cancel: 'Cancel',
    insert: 'Insert block',
    errors: { empty: 'Enter a URL or file path.', unsafe: 'This address is unsafe and was blocked.', unsupported: "This block doesn't support that address type.", failed: "This block couldn't be inserted.", picker: "Couldn't open the file picker." },
    belowTitle: 'Insert media below the page title',
    notText: 'Insert this block from a text line',
    inserted: 'Block inserted',
  },
  zh: {
    titles: { bookmark: '添加网页书签', audio: '添加音频', video: '添加视频', file: '添加文件' },
    subtitle: '可移植的 Markdown 区块',
    close: '关闭',
    webAddress: '网页地址',
    address: '网址或文件路径',
    browse: '选择',
    label: '显示名称（可选）',
    labelPlaceholder: '留空时使用网站或文件名',
    escape: 'Esc 取消',
    cancel: '取消',
    insert: '插入区块',
    errors: { empty: '请输入网址或文件路径。', unsafe: '这个地址不安全，已阻止插入。', unsupported: '这个区块不支持这种地址类型。', failed: '这个区块没有插入成功。', picker: '没有打开文件选择器。' },
    belowTitle: '请在页面标题下方插入媒体',
    notText: '请从正文空行插入这个区块',
    inserted: '区块已插入',
  },
};

const FILTERS: Partial<Record<RichLinkKind, { name: string; extensions: string[] }[]>> = {
  audio: [{ name: 'Audio', extensions: ['mp3', 'm4a', 'wav', 'ogg', 'webm'] }],
  video: [{ name: 'Video', extensions: ['mp4', 'mov', 'm4v', 'webm', 'ogv'] }],
};

export interface RichLinkDialogOptions {
  language: UiLanguage;
  newDocument: boolean;
  notice: ShowNotice;
}

function field(labelText: string, input: HTMLInputElement): HTMLLabelElement {
  const label = element('label', 'tiru-rich-link-dialog__field');
  label.append(element('span', 'tiru-rich-link-dialog__label', labelText), input);
  return label;
}

// Opens the dialog for `kind`; answers whether it opened (the place was fit for a block).
export function openRichLinkDialog(view: EditorView, kind: RichLinkKind, at: number | null, options: RichLinkDialogOptions): boolean {
  const text = TEXTS[options.language === 'en' ? 'en' : 'zh'];
  let place: RichLinkPlace;
  if (at === null) {
    const check = prepareRichLinkPlace(view.state, options.newDocument);
    if (!check.ok) {
      options.notice(check.reason === 'title' ? text.belowTitle : text.notText, 2200);
      return false;
    }
    view.dispatch(check.tr);
    place = check.place;
  } else {
    place = { kind: 'insert', pos: at };
  }

  const backdrop = element('div', 'tiru-rich-link-dialog__backdrop');
  const box = element('div', 'tiru-rich-link-dialog');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.setAttribute('aria-label', text.titles[kind]);
  const close = element('button', 'tiru-rich-link-dialog__close', '×');
  close.type = 'button';
  close.setAttribute('aria-label', text.close);
  const address = element('input', 'tiru-rich-link-dialog__input');
  address.placeholder = kind === 'bookmark' ? 'https://example.com' : 'https://example.com/file.ext · media/file.ext';
  const label = element('input', 'tiru-rich-link-dialog__input');
  label.placeholder = text.labelPlaceholder;
  const error = element('div', 'tiru-rich-link-dialog__error');
  error.setAttribute('role', 'alert');
  const cancel = element('button', 'tiru-rich-link-dialog__cancel', text.cancel);
  cancel.type = 'button';
  const submit = element('button', 'tiru-rich-link-dialog__submit', text.insert);
  submit.type = 'submit';
  const form = element('form', 'tiru-rich-link-dialog__form');
  const header = element('div', 'tiru-rich-link-dialog__header');
  header.append(element('strong', 'tiru-rich-link-dialog__title', text.titles[kind]), element('span', 'tiru-rich-link-dialog__subtitle', text.subtitle), close);
  const addressRow = element('div', 'tiru-rich-link-dialog__row');
  addressRow.append(field(kind === 'bookmark' ? text.webAddress : text.address, address));
  if (kind !== 'bookmark') {
    const browse = element('button', 'tiru-rich-link-dialog__browse', text.browse);
    browse.type = 'button';
    browse.addEventListener('click', () => {
      dialog.open({ multiple: false, directory: false, filters: FILTERS[kind] ?? [] }).then(
        (chosen) => {
          if (typeof chosen === 'string') address.value = chosen;
        },
        () => (error.textContent = text.errors.picker),
      );
    });
    addressRow.append(browse);
  }
  const footer = element('div', 'tiru-rich-link-dialog__footer');
  footer.append(element('span', 'tiru-rich-link-dialog__hint', text.escape), cancel, submit);
  form.append(header, addressRow, field(text.label, label), error, footer);
  box.append(form);
  backdrop.append(box);

  const dismiss = () => {
    backdrop.remove();
    view.focus();
  };
  for (const input of [address, label]) input.addEventListener('input', () => (error.textContent = ''));
  backdrop.addEventListener('mousedown', (event) => event.target === backdrop && dismiss());
  close.addEventListener('click', dismiss);
  cancel.addEventListener('click', dismiss);
  box.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    dismiss();
  });
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const checked = checkRichLinkSource(kind, address.value, label.value);
    if (!checked.ok) return void (error.textContent = text.errors[checked.reason]);
    const tr = view.isDestroyed ? null : fillRichLinkPlace(view.state, place, checked, options.newDocument);
    if (!tr) return void (error.textContent = text.errors.failed);
    view.dispatch(tr);
    dismiss();
    options.notice(text.inserted, 1600);
  });

  document.body.append(backdrop);
  address.focus();
  return true;
}
