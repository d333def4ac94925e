// Markdown to a Word document: block tokens become styled paragraphs, lists Word numbering.
// The WordprocessingML is written straight from the tokens, so documents of many megabytes
// convert in one pass with little memory beyond the parse.
import type { MarkdownIt } from 'markdown-it';
import { wordExportParser } from './export_parsers';
import { W_NS, WordPackageWriter, xmlText } from './word_package';

type Token = ReturnType<MarkdownIt['parse']>[number];

const BODY_FONT = 'PingFang SC, -apple-system, sans-serif';
const CODE_FONT = 'SF Mono, Menlo, Consolas, monospace';
const CODE_FILL = 'ECEBE5';
const LINK_COLOUR = '4A7A23';
const BULLETS_NUM_ID = 1;
const ORDERED_DEEPEST = 3;
const BULLET_DEEPEST = 8;
const BULLET_GLYPHS = ['●', '○', '■'];
const HEADING_SIZES = [36, 32, 28, 26, 24, 22];

// Emoji variation selectors and the keycap mark: Word shows them as boxes.
const EMOJI_MARKS = /[\uFE0E\uFE0F\u20E3]/g;

interface RunLook {
  font?: string;
  bold?: boolean;
  italics?: boolean;
  strike?: boolean;
  color?: string;
  size?: number;
  underline?: boolean;
  fill?: string;
}

interface ParagraphLook {
  style?: string;
  numbering?: { id: number; level: number };
  border?: string;
  fill?: string;
  spacing?: { before?: number; after?: number; line?: number };
  indent?: { left?: number; right?: number; hanging?: number };
  alignLeft?: boolean;
}

interface ListEntry {
  // The numbering instance; bullets all share one.
  numId: number;
  ordered: boolean;
}

const shading = (fill: string) => `<w:shd w:val="clear" w:color="auto" w:fill="${fill}"/>`;
const attributes = (values: Record<string, number | undefined>) =>
  Object.entries(values)
    .filter(([, value]) => value !== undefined)
    .map(([name, value]) => ` w:${name}="${value}"`)
    .join('');
const fonts = (font: string) => `<w:rFonts w:ascii="${font}" w:eastAsia="${font}" w:hAnsi="${font}" w:cs="${font}"/>`;

function runProperties(look: RunLook): string {
  const props =
    (look.font ? fonts(look.font) : '') +
    (look.bold ? '<w:b/><w:bCs/>' : '') +
    (look.italics ? '<w:i/><w:iCs/>' : '') +
    (look.strike ? '<w:strike/>' : '') +
    (look.color ? `<w:color w:val="${look.color}"/>` : '') +
    (look.size ? `<w:sz w:val="${look.size}"/><w:szCs w:val="${look.size}"/>` : '') +
    (look.underline ? '<w:u w:val="single"/>' : '') +
    (look.fill ? shading(look.fill) : '');
  return props ? `<w:rPr>${props}</w:rPr>` : '';
}

const run = (text: string, look: RunLook) => `<w:r>${runProperties(look)}<w:t xml:space="preserve">${xmlText(text)}</w:t></w:r>`;

function paragraph(look: ParagraphLook, runs: string): string {
  const props =
    (look.style ? `<w:pStyle w:val="${look.style}"/>` : '') +
    (look.numbering ? `<w:numPr><w:ilvl w:val="${look.numbering.level}"/><w:numId w:val="${look.numbering.id}"/></w:numPr>` : '') +
    (look.border ? `<w:pBdr>${look.border}</w:pBdr>` : '') +
    (look.fill ? shading(look.fill) : '') +
    (look.spacing ? `<w:spacing${attributes(look.spacing)}${look.spacing.line ? ' w:lineRule="auto"' : ''}/>` : '') +
    (look.indent ? `<w:ind${attributes(look.indent)}/>` : '') +
    (look.alignLeft ? '<w:jc w:val="left"/>' : '');
  const open = props ? `<w:p><w:pPr>${props}</w:pPr>` : '<w:p>';
  return runs || props ? `${open}${runs}</w:p>` : '<w:p/>';
}

function inlineRuns(tokens: Token[] | null, words: WordPackageWriter, extra: RunLook = {}): string {
  const state = { bold: false, italics: false, strike: false };
  let out = '';
  let link: { href: string; runs: string } | null = null;
  const look = (more: RunLook = {}): RunLook => ({
    ...extra,
    bold: state.bold || extra.bold,
    italics: state.italics || extra.italics,
    strike: state.strike,
    ...more,
  });
  const linkLook = (): RunLook => (link ? { color: LINK_COLOUR, underline: true } : {});
  const push = (xml: string) => {
    if (link) link.runs += xml;
    else out += xml;
  };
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
        push(run(token.content, look(linkLook())));
        break;
      case 'softbreak':
        push(run(' ', look()));
        break;
      case 'hardbreak':
        push('<w:r><w:br/></w:r>');
        break;
      case 'code_inline':
        push(run(token.content, look({ font: CODE_FONT, color: 'C0392B', fill: CODE_FILL })));
        break;
      case 'image':
        push(run(`[图片: ${token.content || String(token.attrGet('alt') ?? '')}]`, look({ italics: true, color: '999999' })));
        break;
      case 'link_open':
        link = { href: String(token.attrGet('href') ?? ''), runs: '' };
        break;
      case 'link_close':
        if (link) {
          const children = link.runs || run(link.href, look({ color: LINK_COLOUR, underline: true }));
          out += `<w:hyperlink r:id="${words.link(link.href)}" w:history="1">${children}</w:hyperlink>`;
          link = null;
        }
        break;
    }
  }
  return out;
}

function codeParagraphs(code: string): string {
  const lines = code.replace(/\n$/, '').split('\n');
  return lines
    .map((line, index) =>
      paragraph(
        {
          fill: CODE_FILL,
          spacing: { before: index === 0 ? 120 : 0, after: index === lines.length - 1 ? 120 : 0, line: 252 },
          indent: { left: 120, right: 120 },
          alignLeft: true,
        },
        run(line.replace(/\t/g, '    ') || ' ', { font: CODE_FONT, size: 16 }),
      ),
    )
    .join('');
}

const RULE = paragraph({ border: '<w:bottom w:val="single" w:color="BDBCB4" w:sz="6" w:space="1"/>', spacing: { before: 120, after: 120 } }, '');

const TABLE_BORDER = 'w:val="single" w:color="B3B2AA" w:sz="4" w:space="0"';
const TABLE_BORDERS = ['top', 'left', 'bottom', 'right', 'insideH', 'insideV'].map((side) => `<w:${side} ${TABLE_BORDER}/>`).join('');

// The tokens from table_open to its table_close; answers the Word table and the index after it.
function table(tokens: Token[], start: number, words: WordPackageWriter): [string, number] {
  const rows: string[] = [];
  let cells: string[] = [];
  let columns = 1;
  let header = false;
  let index = start + 1;
  for (; index < tokens.length && tokens[index]!.type !== 'table_close'; index += 1) {
    const token = tokens[index]!;
    if (token.type === 'thead_open') header = true;
    else if (token.type === 'thead_close') header = false;
    else if (token.type === 'tr_close') {
      columns = Math.max(columns, cells.length);
      rows.push(`<w:tr>${header ? '<w:trPr><w:tblHeader/></w:trPr>' : ''}${cells.join('')}</w:tr>`);
      cells = [];
    } else if (token.type === 'inline') {
      const cellProps = `<w:tcPr><w:tcW w:w="0" w:type="auto"/>${header ? shading('F4F3EE') : ''}</w:tcPr>`;
      cells.push(`<w:tc>${cellProps}${paragraph({}, inlineRuns(token.children, words, header ? { bold: true } : {}))}</w:tc>`);
    }
  }
  const grid = `<w:tblGrid>${'<w:gridCol w:w="0"/>'.repeat(columns)}</w:tblGrid>`;
  const props = `<w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders>${TABLE_BORDERS}</w:tblBorders></w:tblPr>`;
  return [`<w:tbl>${props}${grid}${rows.join('')}</w:tbl>`, index];
}

function listParagraph(lists: ListEntry[]): ParagraphLook {
  const list = lists.at(-1)!;
  // Deeper lists stay at the deepest level Word has a definition for.
  const level = Math.min(lists.length - 1, list.ordered ? ORDERED_DEEPEST : BULLET_DEEPEST);
  return { numbering: { id: list.numId, level } };
}

const quoteParagraph = (depth: number): ParagraphLook => ({
  border: '<w:left w:val="single" w:color="7BC043" w:sz="18" w:space="12"/>',
  spacing: { before: 60, after: 60 },
  indent: { left: 360 * depth },
});

// Writes the body; answers how many ordered lists it numbered.
function writeBlocks(tokens: Token[], words: WordPackageWriter): number {
  const lists: ListEntry[] = [];
  let orderedLists = 0;
  let quoteDepth = 0;
  let paragraphs = 0;
  for (let index = 0; index < tokens.length; index += 1) {
    const token = tokens[index]!;
    switch (token.type) {
      case 'heading_open':
        words.write(paragraph({ style: `Heading${token.tag.slice(1)}` }, inlineRuns(tokens[index + 1]?.children ?? null, words)));
        paragraphs += 1;
        index += 2;
        break;
      case 'paragraph_open': {
        const quoted = lists.length === 0 && quoteDepth > 0;
        const look = lists.length > 0 ? listParagraph(lists) : quoted ? quoteParagraph(quoteDepth) : {};
        words.write(paragraph(look, inlineRuns(tokens[index + 1]?.children ?? null, words, quoted ? { color: '4A4A47', italics: true } : {})));
        paragraphs += 1;
        index += 2;
        break;
      }
      case 'bullet_list_open':
        lists.push({ numId: BULLETS_NUM_ID, ordered: false });
        break;
      case 'ordered_list_open':
        orderedLists += 1;
        lists.push({ numId: BULLETS_NUM_ID + orderedLists, ordered: true });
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
        words.write(codeParagraphs(token.content));
        paragraphs += 1;
        break;
      case 'hr':
        words.write(RULE);
        paragraphs += 1;
        break;
      case 'table_open': {
        const [built, end] = table(tokens, index, words);
        words.write(built);
        index = end;
        break;
      }
    }
  }
  if (paragraphs === 0) words.write('<w:p/>');
  return orderedLists;
}

function level(index: number, format: 'bullet' | 'decimal', text: string): string {
  const indent = `<w:pPr><w:ind w:left="${720 * (index + 1)}" w:hanging="360"/></w:pPr>`;
  return `<w:lvl w:ilvl="${index}"><w:start w:val="1"/><w:numFmt w:val="${format}"/><w:lvlText w:val="${text}"/><w:lvlJc w:val="left"/>${indent}</w:lvl>`;
}

// Bullets share instance 1 of list 0; each ordered list is its own instance of list 1 and starts again at 1.
function numbering(orderedLists: number): string {
  const bullets = Array.from({ length: BULLET_DEEPEST + 1 }, (_, index) => level(index, 'bullet', BULLET_GLYPHS[index % BULLET_GLYPHS.length]!)).join('');
  const ordered = Array.from({ length: ORDERED_DEEPEST + 1 }, (_, index) => level(index, 'decimal', `%${index + 1}.`)).join('');
  const restart = Array.from({ length: ORDERED_DEEPEST + 1 }, (_, index) => `<w:lvlOverride w:ilvl="${index}"><w:startOverride w:val="1"/></w:lvlOverride>`).join('');
  let nums = `<w:num w:numId="${BULLETS_NUM_ID}"><w:abstractNumId w:val="0"/></w:num>`;
  for (let list = 1; list <= orderedLists; list += 1) nums += `<w:num w:numId="${BULLETS_NUM_ID + list}"><w:abstractNumId w:val="1"/>${restart}</w:num>`;
  return (
    `<w:numbering xmlns:w="${W_NS}">` +
    `<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>${bullets}</w:abstractNum>` +
    `<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>${ordered}</w:abstractNum>` +
    `${nums}</w:numbering>`
  );
}

function headingStyle(size: number, index: number): string {
  const id = `Heading${index + 1}`;
  return (
    `<w:style w:type="paragraph" w:styleId="${id}"><w:name w:val="heading ${index + 1}"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/>` +
    `<w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="${index}"/></w:pPr>` +
    `<w:rPr><w:b/><w:bCs/><w:sz w:val="${size}"/><w:szCs w:val="${size}"/></w:rPr></w:style>`
  );
}

const STYLES =
  `<w:styles xmlns:w="${W_NS}">` +
  `<w:docDefaults><w:rPrDefault><w:rPr>${fonts(BODY_FONT)}<w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>` +
  '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>' +
  HEADING_SIZES.map(headingStyle).join('') +
  '</w:styles>';

// A4 with one-inch margins.
const SECTION =
  '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>';

export async function markdownToDocx(markdown: string): Promise<Uint8Array> {
  const words = new WordPackageWriter();
  const orderedLists = writeBlocks(wordExportParser().parse(markdown.replace(EMOJI_MARKS, ''), {}), words);
  return words.finish({ styles: STYLES, numbering: numbering(orderedLists), sectionProperties: SECTION });
}
