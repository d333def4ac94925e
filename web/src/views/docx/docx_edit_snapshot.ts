import type { DocxTextEdit } from './docx_text_edits';

// What the rendered document looked like when editing started, and the text corrections
// made since: an edit is a text node whose text changed; any other change is structural.

interface TextRecord {
  node: Text;
  text: string;
  occurrence: number;
  before: string;
  after: string;
}

export interface EditSnapshot {
  texts: TextRecord[];
  // Every element and text node under the container, with the text each text node held.
  nodes: Map<Node, string | null>;
}

export type EditComparison = { structural: true } | { structural: false; edits: DocxTextEdit[] };

const SKIPPED_PARENTS = new Set(['STYLE', 'SCRIPT', 'NOSCRIPT']);
// NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, and Node.TEXT_NODE.
const ELEMENTS_AND_TEXTS = 0x1 | 0x4;
const TEXT_NODE = 3;

function walk(container: Element): Node[] {
  const nodes: Node[] = [];
  const walker = container.ownerDocument.createTreeWalker(container, ELEMENTS_AND_TEXTS);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node);
  return nodes;
}

const isText = (node: Node): node is Text => node.nodeType === TEXT_NODE;

export function takeSnapshot(container: Element): EditSnapshot {
  const all = walk(container);
  const nodes = new Map<Node, string | null>(all.map((node) => [node, isText(node) ? node.data : null]));
  const shown = all.filter(
    (node): node is Text => isText(node) && node.data.trim() !== '' && !SKIPPED_PARENTS.has(node.parentElement?.tagName ?? ''),
  );
  const seen = new Map<string, number>();
  const texts = shown.map((node, index) => {
    const occurrence = seen.get(node.data) ?? 0;
    seen.set(node.data, occurrence + 1);
    return { node, text: node.data, occurrence, before: shown[index - 1]?.data ?? '', after: shown[index + 1]?.data ?? '' };
  });
  return { texts, nodes };
}

// A text changed in a blank node has no place to be written back: it counts as structural,
// so that it is refused rather than silently dropped.
export function compareWithSnapshot(container: Element, snapshot: EditSnapshot): EditComparison {
  const now = walk(container);
  if (now.length !== snapshot.nodes.size || now.some((node) => !snapshot.nodes.has(node))) return { structural: true };
  const recorded = new Set<Node>(snapshot.texts.map((record) => record.node));
  const blankChanged = now.some((node) => isText(node) && !recorded.has(node) && snapshot.nodes.get(node) !== node.data);
  if (blankChanged) return { structural: true };
  const edits = snapshot.texts
    .filter((record) => record.node.data !== record.text)
    .map(({ text, occurrence, before, after, node }) => ({ original: text, occurrence, before, after, replacement: node.data }));
  return { structural: false, edits };
}
