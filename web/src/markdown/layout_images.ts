// Images inside layouts: an image block as a layout figure and back, and image rows (two or
// three images side by side, one per column).
import { parseHtmlFragment } from './html_fragment.ts';
import { buildLayout, parseLayoutBlock, type LayoutBlock, type LayoutModel } from './layout_columns.ts';
import { escapeAttribute } from './rich_text_escaping.ts';

export interface LayoutImage {
  src: string;
  caption: string;
  ratio: number;
}

export const MAX_IMAGE_ROW = 3;

export function imageLayoutBlock(image: LayoutImage): LayoutBlock | null {
  const ratio = Number.isFinite(image.ratio) && image.ratio > 0 && image.ratio <= 100 ? ` data-tiru-ratio="${String(image.ratio)}"` : '';
  const alt = image.caption === '' ? '' : ` alt="${escapeAttribute(image.caption)}"`;
  return parseLayoutBlock(`<figure data-tiru-image="1"${ratio}><img src="${escapeAttribute(image.src)}"${alt}></figure>`);
}

// The image a figure block shows: caption from its alt, else its title; ratio 1 when unset.
export function layoutImageOf(block: LayoutBlock): LayoutImage | null {
  if (block.kind !== 'image') return null;
  const figure = parseHtmlFragment(block.html).firstElementChild;
  const image = figure?.querySelector('img');
  const src = image?.getAttribute('src');
  if (!figure || !image || src == null) return null;
  const ratio = Number(figure.getAttribute('data-tiru-ratio') ?? '1');
  return { src, caption: image.getAttribute('alt') ?? image.getAttribute('title') ?? '', ratio };
}

export function isImageRow(model: LayoutModel): boolean {
  return model.columns.every((column) => column.blocks.length === 1 && column.blocks[0]!.kind === 'image');
}

export function imageRow(images: readonly LayoutImage[]): LayoutModel | null {
  if (images.length < 2 || images.length > MAX_IMAGE_ROW) return null;
  const blocks = images.map(imageLayoutBlock);
  return blocks.every((block) => block !== null) ? buildLayout(blocks.map((block) => [block])) : null;
}

// An image row with one more image as its first or last column, widths equal again.
export function growImageRow(model: LayoutModel, image: LayoutImage, side: 'first' | 'last'): LayoutModel | null {
  const block = imageLayoutBlock(image);
  if (!block || !isImageRow(model) || model.columns.length >= MAX_IMAGE_ROW) return null;
  const columns = model.columns.map((column) => column.blocks);
  return buildLayout(side === 'first' ? [[block], ...columns] : [...columns, [block]]);
}
