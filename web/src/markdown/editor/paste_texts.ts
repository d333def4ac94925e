// Notices of pasting, dropping and copying in the block editor.
import type { UiLanguage } from '../../i18n/translate.ts';

export type Notice = (text: string, durationMs: number) => void;

const EN = {
  unsafeLink: 'Unsafe link blocked',
  linkPasted: 'Link pasted',
  linkFailed: "Couldn't paste this link",
  stylesRemoved: 'Unsupported external styles were removed; the text was kept',
  preparingImage: 'Preparing image…',
  imagesInserted: (count: number) => (count === 1 ? 'Image inserted' : `${count} images inserted`),
  pastedImageFailed: "Couldn't insert this image",
  imagesDropped: (count: number) => (count === 1 ? 'Image inserted' : `${count} images inserted`),
  droppedImageFailed: "Couldn't insert this image",
};

const ZH: typeof EN = {
  unsafeLink: '已阻止不安全链接',
  linkPasted: '链接已粘贴',
  linkFailed: '这个链接没有粘贴成功',
  stylesRemoved: '已移除不支持的外部样式，正文已保留',
  preparingImage: '正在处理图片…',
  imagesInserted: (count: number) => (count === 1 ? '图片已插入' : `已插入 ${count} 张图片`),
  pastedImageFailed: '这张图片没有插入成功',
  imagesDropped: (count: number) => (count === 1 ? '已插入图片' : `已插入 ${count} 张图片`),
  droppedImageFailed: '图片没有插入成功',
};

export const pasteTexts = (language: UiLanguage): typeof EN => (language === 'en' ? EN : ZH);

export const NOTICE_MS = { error: 2600, success: 1600, link: 1500, imageError: 2800, waiting: 60_000 } as const;
