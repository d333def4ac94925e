// Emphasis that ends in punctuation directly followed by a letter is not closed by CommonMark,
// which is common in CJK text ("**注意：**后面"). Such punctuation moves outside the delimiters.
const PUNCTUATION_RUN_END = /[\p{P}\p{S}]+$/u;
const PUNCTUATION_RUN_START = /^[\p{P}\p{S}]+/u;
const ONLY_PUNCTUATION = /^[\s\p{P}\p{S}]*$/u;
// The characters whose escaping backslash travels with them.
const ESCAPED = new Set(['\\', '*', '`', '[', ']', '_', '-', '+', '=', '#', '~', '>']);
const EMPHASIS = new Set(['strong', 'b', 'em', 'i']);
const BLOCKS = new Set([
  'address', 'article', 'aside', 'audio', 'blockquote', 'body', 'canvas', 'center', 'dd', 'dir', 'div', 'dl', 'dt', 'fieldset',
  'figcaption', 'figure', 'footer', 'form', 'frameset', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hgroup', 'hr', 'html',
  'isindex', 'li', 'main', 'menu', 'nav', 'noframes', 'noscript', 'ol', 'output', 'p', 'pre', 'section', 'table', 'tbody', 'td',
  'tfoot', 'th', 'thead', 'tr', 'ul',
]);

type Side = 'before' | 'after';

const isBlock = (node: Node) => node.nodeType === 1 && BLOCKS.has((node as Element).localName);

// The character of `node` nearest to the element on `side`: a line break for br and blocks.
function edgeCharacter(node: Node, side: Side): string | null {
  if (node.nodeType === 3) {
    const text = node.nodeValue ?? '';
    return text === '' ? null : side === 'after' ? text[0]! : text.at(-1)!;
  }
  if (node.nodeType !== 1) return null;
  if ((node as Element).localName === 'br' || isBlock(node)) return '\n';
  const children = [...node.childNodes];
  for (const child of side === 'after' ? children : children.reverse()) {
    const found = edgeCharacter(child, side);
    if (found !== null) return found;
  }
  return null;
}

function neighbour(element: Node, side: Side): string | null {
  for (let current: Node | null = element; current; current = current.parentNode) {
    for (let sibling = side === 'after' ? current.nextSibling : current.previousSibling; sibling; sibling = side === 'after' ? sibling.nextSibling : sibling.previousSibling) {
      const found = edgeCharacter(sibling, side);
      if (found !== null) return found;
    }
    if (!current.parentNode || isBlock(current.parentNode)) return null;
  }
  return null;
}

const wordLike = (character: string | null) => character !== null && !/[\s\p{P}\p{S}]/u.test(character);

// The text at the element's edge, looking through nested emphasis.
function edgeText(element: Node, side: Side): string {
  const child = side === 'after' ? element.lastChild : element.firstChild;
  if (!child) return '';
  if (child.nodeType === 3) return child.nodeValue ?? '';
  return child.nodeType === 1 && EMPHASIS.has((child as Element).localName) ? edgeText(child, side) : '';
}

// Whether the character just after `text` was escaped: an odd run of backslashes ends `text`.
function endsInEscape(text: string): boolean {
  let count = 0;
  while (count < text.length && text[text.length - 1 - count] === '\\') count += 1;
  return count % 2 === 1;
}

const movedPiece = (character: string, escaped: boolean) => (escaped && ESCAPED.has(character) ? '\\' + character : character);

// Cuts `characters` (in reading order) off the end of `content`, each possibly escaped.
function cutEnd(content: string, characters: string[]): [string, string] {
  let rest = content;
  let moved = '';
  for (const character of characters.reverse()) {
    if (!rest.endsWith(character)) break;
    rest = rest.slice(0, -character.length);
    const escaped = endsInEscape(rest);
    if (escaped) rest = rest.slice(0, -1);
    moved = movedPiece(character, escaped) + moved;
  }
  return [rest, moved];
}

function cutStart(content: string, characters: string[]): [string, string] {
  let rest = content;
  let moved = '';
  for (const character of characters) {
    const escaped = rest.startsWith('\\' + character);
    const length = (escaped ? 1 : 0) + character.length;
    if (rest.slice(escaped ? 1 : 0, length) !== character) break;
    rest = rest.slice(length);
    moved += movedPiece(character, escaped);
  }
  return [rest, moved];
}

export function cjkSafeEmphasis(content: string, element: Element, delimiter: string): string {
  if (content.trim() === '') return '';
  const text = element.textContent ?? '';
  let middle = content;
  let leading = '';
  let trailing = '';
  const trailingRun = PUNCTUATION_RUN_END.exec(edgeText(element, 'after'));
  if (trailingRun && !/\s$/.test(text) && wordLike(neighbour(element, 'after'))) [middle, trailing] = cutEnd(middle, [...trailingRun[0]]);
  const leadingRun = PUNCTUATION_RUN_START.exec(edgeText(element, 'before'));
  if (leadingRun && !/^\s/.test(text) && wordLike(neighbour(element, 'before'))) [middle, leading] = cutStart(middle, [...leadingRun[0]]);
  if (leading === '' && trailing === '') return delimiter + content + delimiter;
  if (ONLY_PUNCTUATION.test(middle)) {
    const tag = delimiter.length === 2 ? 'strong' : 'em';
    return `<${tag}>${content}</${tag}>`;
  }
  return leading + delimiter + middle + delimiter + trailing;
}
