// Markdown to a Word document: block tokens become styled paragraphs, lists Word numbering.
import {
  AlignmentType,
  BorderStyle,
  Document,
  ExternalHyperlink,
  HeadingLevel,
  LevelFormat,
  LineRuleType,
  Packer,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableRow,
  TextRun,
  WidthType,
  type IParagraphOptions,
  type ParagraphChild,
} from 'docx';
import type { MarkdownIt } from 'markdown-it';
import { wordExportParser } from './export_parsers';

type Token = ReturnType<MarkdownIt['parse']>[number];

const BODY_FONT = 'PingFang SC, -apple-system, sans-serif';
const CODE_FONT = 'SF Mono, Menlo, Consolas, monospace';
const CODE_FILL = 'ECEBE5';
const ORDERED = 'ol';
const ORDERED_DEEPEST = 3;
// The docx library's bullet numbering defines levels 0 to 8.
const BULLET_DEEPEST = 8;

const HEADINGS = [HeadingLevel.HEADING_1, HeadingLevel.HEADING_2, HeadingLevel.HEADING_3, HeadingLevel.HEADING_4, HeadingLevel.HEADING_5, HeadingLevel.HEADING_6];

// Emoji variation selectors and the keycap mark: Word shows them as boxes.
const EMOJI_MARKS = /[\uFE0E\uFE0F\u20E3]/g;

interface RunState {
  bold: boolean;
  italics: boolean;
  strike: boolean;
}

interface ListEntry {
  ordered: boolean;
  instance: number;
}

function inlineRuns(tokens: Token[] | null, extra: { color?: string; italics?: boolean; bold?: boolean } = {}): ParagraphChild[] {
  const state: RunState = { bold: false, italics: false, strike: false };
  const runs: ParagraphChild[] = [];
  const run = (text: string, more: Record<string, unknown> = {}) =>
    new TextRun({
      text,
      bold: state.bold || extra.bold,
      italics: state.italics || extra.italics,
      strike: state.strike || undefined,
      color: extra.color,
      ...more,
    });
  let link: { href: string; runs: TextRun[] } | null = null;
  const push = (child: TextRun) => (link ? link.runs.push(child) : runs.push(child));
  for (const token of tokens ?? []) {
    switch (token.type) {
      case 'strong_open':
      case 'strong_close':
        state.bold = token.type === 'strong_open';
        break;
      case 'em_open':
      case 'em_close':
        state.italics = token.type === 'em_open';
        break;
      case 's_open':
      case 's_close':
        state.strike = token.type === 's_open';
        break;
      case 'text':
        push(run(token.content, link ? { color: '4A7A23', underline: {} } : {}));
        break;
      case 'softbreak':
        push(run(' '));
        break;
      case 'hardbreak':
        push(run('', { break: 1 }));
        break;
      case 'code_inline':
        push(run(token.content, { font: CODE_FONT, color: 'C0392B', shading: { type: ShadingType.CLEAR, fill: CODE_FILL, color: 'auto' } }));
        break;
      case 'image':
        push(run(`[图片: ${token.content || String(token.attrGet('alt') ?? '')}]`, { italics: true, color: '999999' }));
        break;
      case 'link_open':
        link = { href: String(token.attrGet('href') ?? ''), runs: [] };
        break;
      case 'link_close':
        if (link) {
          const children = link.runs.length > 0 ? link.runs : [run(link.href, { color: '4A7A23', underline: {} })];
          runs.push(new ExternalHyperlink({ link: link.href, children }));
          link = null;
        }
        break;
    }
  }
  return runs;
}

function codeParagraphs(code: string): Paragraph[] {
  const lines = code.replace(/\n$/, '').split('\n');
  return lines.map(
    (line, index) =>
      new Paragraph({
        children: [new TextRun({ text: line.replace(/\t/g, '    ') || ' ', font: CODE_FONT, size: 16 })],
        alignment: AlignmentType.LEFT,
        shading: { type: ShadingType.CLEAR, fill: CODE_FILL, color: 'auto' },
        spacing: { before: index === 0 ? 120 : 0, after: index === lines.length - 1 ? 120 : 0, line: 252, lineRule: LineRuleType.AUTO },
        indent: { left: 120, right: 120 },
      }),
  );
}

const rule = () =>
  new Paragraph({
    children: [],
    border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: 'BDBCB4', space: 1 } },
    spacing: { before: 120, after: 120 },
  });

const TABLE_BORDER = { style: BorderStyle.SINGLE, size: 4, color: 'B3B2AA' };

// The tokens from table_open to its table_close; answers the Word table and the index after it.
function table(tokens: Token[], start: number): [Table, number] {
  const rows: TableRow[] = [];
  let cells: TableCell[] = [];
  let header = false;
  let index = start + 1;
  for (; index < tokens.length && tokens[index]!.type !== 'table_close'; index += 1) {
    const token = tokens[index]!;
    if (token.type === 'thead_open') header = true;
    else if (token.type === 'thead_close') header = false;
    else if (token.type === 'tr_close') {
      rows.push(new TableRow({ children: cells, tableHeader: header }));
      cells = [];
    } else if (token.type === 'inline') {
      cells.push(
        new TableCell({
          children: [new Paragraph({ children: inlineRuns(token.children, header ? { bold: true } : {}) })],
          shading: header ? { type: ShadingType.CLEAR, fill: 'F4F3EE', color: 'auto' } : undefined,
        }),
      );
    }
  }
  const borders = { top: TABLE_BORDER, bottom: TABLE_BORDER, left: TABLE_BORDER, right: TABLE_BORDER, insideHorizontal: TABLE_BORDER, insideVertical: TABLE_BORDER };
  return [new Table({ rows, width: { size: 100, type: WidthType.PERCENTAGE }, borders }), index];
}

function paragraphOptions(lists: ListEntry[], quoteDepth: number): { options: Partial<IParagraphOptions>; quoted: boolean } {
  const list = lists.at(-1);
  // Deeper lists stay at the deepest level Word has a definition for.
  if (list?.ordered) return { options: { numbering: { reference: ORDERED, level: Math.min(lists.length - 1, ORDERED_DEEPEST), instance: list.instance } }, quoted: false };
  if (list) return { options: { bullet: { level: Math.min(lists.length - 1, BULLET_DEEPEST) } }, quoted: false };
  if (quoteDepth === 0) return { options: {}, quoted: false };
  return {
    options: {
      indent: { left: 360 * quoteDepth },
      border: { left: { style: BorderStyle.SINGLE, size: 18, color: '7BC043', space: 12 } },
      spacing: { before: 60, after: 60 },
    },
    quoted: true,
  };
}

function blocks(tokens: Token[]): (Paragraph | Table)[] {
  const out: (Paragraph | Table)[] = [];
  const lists: ListEntry[] = [];
  let instances = 0;
  let quoteDepth = 0;
  for (let index = 0; index < tokens.length; index += 1) {
    const token = tokens[index]!;
    switch (token.type) {
      case 'heading_open':
        out.push(new Paragraph({ heading: HEADINGS[Number(token.tag.slice(1)) - 1], children: inlineRuns(tokens[index + 1]?.children ?? null) }));
        index += 2;
        break;
      case 'paragraph_open': {
        const { options, quoted } = paragraphOptions(lists, quoteDepth);
        const runs = inlineRuns(tokens[index + 1]?.children ?? null, quoted ? { color: '4A4A47', italics: true } : {});
        out.push(new Paragraph({ ...options, children: runs }));
        index += 2;
        break;
      }
      case 'bullet_list_open':
        lists.push({ ordered: false, instance: 0 });
        break;
      case 'ordered_list_open':
        instances += 1;
        lists.push({ ordered: true, instance: instances });
        break;
      case 'bullet_list_close':
      case 'ordered_list_close':
        lists.pop();
        break;
      case 'blockquote_open':
        quoteDepth += 1;
        break;
      case 'blockquote_close':
        quoteDepth -= 1;
        break;
      case 'fence':
      case 'code_block':
        out.push(...codeParagraphs(token.content));
        break;
      case 'hr':
        out.push(rule());
        break;
      case 'table_open': {
        const [built, end] = table(tokens, index);
        out.push(built);
        index = end;
        break;
      }
    }
  }
  return out;
}

const orderedLevels = Array.from({ length: ORDERED_DEEPEST + 1 }, (_, level) => ({
  level,
  format: LevelFormat.DECIMAL,
  text: `%${level + 1}.`,
  alignment: AlignmentType.START,
  style: { paragraph: { indent: { left: 720 * (level + 1), hanging: 360 } } },
}));

export function markdownToDocxDocument(markdown: string): Document {
  const children = blocks(wordExportParser().parse(markdown.replace(EMOJI_MARKS, ''), {}));
  if (!children.some((child) => child instanceof Paragraph)) children.push(new Paragraph({ children: [] }));
  return new Document({
    styles: { default: { document: { run: { font: BODY_FONT, size: 22 } } } },
    numbering: { config: [{ reference: ORDERED, levels: orderedLevels }] },
    sections: [{ children }],
  });
}

export async function markdownToDocx(markdown: string): Promise<Uint8Array> {
  return new Uint8Array(await Packer.toArrayBuffer(markdownToDocxDocument(markdown)));
}
