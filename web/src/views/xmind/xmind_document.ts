import { fillPlaceholder, type Lookup } from '../../i18n/translate';

// An XMind map as sheets of topics, read without recursion: a map nested a hundred thousand
// deep must not exhaust the stack.

// A title the file does not give, shown in the interface's language.
export type Placeholder = { key: 'xmindUntitled' | 'xmindEmpty' } | { key: 'xmindSheet'; n: number };
export type Title = string | Placeholder;

export interface Topic {
  id: number;
  title: Title;
  note: string | null;
  children: Topic[];
}

export interface Sheet {
  title: Title;
  root: Topic;
}

export interface OutlineRow {
  topic: Topic;
  depth: number;
}

export const UNTITLED: Placeholder = { key: 'xmindUntitled' };
export const EMPTY_SHEET: Placeholder = { key: 'xmindEmpty' };
// The failure of a package without a content file; an interface key.
export const NO_CONTENT = 'xmindNoContent';
const sheetPlaceholder = (index: number): Placeholder => ({ key: 'xmindSheet', n: index + 1 });

export const shownTitle = (title: Title, t: Lookup): string =>
  typeof title === 'string' ? title : title.key === 'xmindSheet' ? fillPlaceholder(t(title.key), 'n', title.n) : t(title.key);

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

// Builds a topic tree from any source shape: `read` gives a node's own fields and its children.
function buildTopics<T>(rootSource: T, read: (source: T) => { title: Title; note: string | null; children: T[] }): Topic {
  let nextId = 0;
  const make = (source: T): [Topic, T[]] => {
    const fields = read(source);
    return [{ id: nextId++, title: fields.title, note: fields.note, children: [] }, fields.children];
  };
  const [root, rootChildren] = make(rootSource);
  const stack: Array<[Topic, T[]]> = [[root, rootChildren]];
  while (stack.length > 0) {
    const [parent, sources] = stack.pop()!;
    for (const source of sources) {
      const [child, grandchildren] = make(source);
      parent.children.push(child);
      if (grandchildren.length > 0) stack.push([child, grandchildren]);
    }
  }
  return root;
}

function jsonTopic(source: unknown) {
  const topic = isObject(source) ? source : {};
  const title = typeof topic.title === 'string' && topic.title.trim() !== '' ? topic.title : UNTITLED;
  const plain = isObject(topic.notes) && isObject(topic.notes.plain) ? topic.notes.plain.content : undefined;
  const attached = isObject(topic.children) ? topic.children.attached : undefined;
  return { title, note: typeof plain === 'string' ? plain : null, children: Array.isArray(attached) ? (attached as unknown[]) : [] };
}

export function sheetsFromJson(text: string): Sheet[] {
  const parsed: unknown = JSON.parse(text);
  const list = Array.isArray(parsed) ? parsed : [parsed];
  return list.map((value, index) => {
    const sheet = isObject(value) ? value : {};
    return {
      title: typeof sheet.title === 'string' && sheet.title !== '' ? sheet.title : sheetPlaceholder(index),
      root: buildTopics<unknown>(sheet.rootTopic, jsonTopic),
    };
  });
}

const childElements = (parent: Element, name: string) => Array.from(parent.children).filter((child) => child.localName === name);
const firstChild = (parent: Element, name: string): Element | undefined => childElements(parent, name)[0];

function xmlTopic(topic: Element) {
  const title = firstChild(topic, 'title')?.textContent?.trim() ?? '';
  // Only attached topics are the outline; detached ones float beside the map.
  const attached = childElements(topic, 'children')
    .flatMap((children) => childElements(children, 'topics'))
    .find((topics) => topics.getAttribute('type') === 'attached');
  return { title: title === '' ? UNTITLED : title, note: null, children: attached ? childElements(attached, 'topic') : [] };
}

export function sheetsFromXml(text: string): Sheet[] {
  const xml = new DOMParser().parseFromString(text, 'application/xml');
  const error = xml.getElementsByTagName('parsererror')[0];
  if (error) throw new Error(error.textContent?.trim() || 'content.xml does not parse');
  return Array.from(xml.getElementsByTagNameNS('*', 'sheet')).map((sheet, index) => {
    const title = firstChild(sheet, 'title')?.textContent?.trim() ?? '';
    const rootTopic = firstChild(sheet, 'topic');
    return {
      title: title === '' ? sheetPlaceholder(index) : title,
      root: rootTopic ? buildTopics(rootTopic, xmlTopic) : { id: 0, title: EMPTY_SHEET, note: null, children: [] },
    };
  });
}

// The rows shown, depth first, leaving out what is under a collapsed topic.
export function outlineRows(root: Topic, collapsed: ReadonlySet<number>): OutlineRow[] {
  const rows: OutlineRow[] = [];
  const stack: OutlineRow[] = [{ topic: root, depth: 0 }];
  while (stack.length > 0) {
    const row = stack.pop()!;
    rows.push(row);
    if (collapsed.has(row.topic.id)) continue;
    for (let i = row.topic.children.length - 1; i >= 0; i--) stack.push({ topic: row.topic.children[i]!, depth: row.depth + 1 });
  }
  return rows;
}

export const topicCount = (root: Topic): number => outlineRows(root, new Set()).length;
