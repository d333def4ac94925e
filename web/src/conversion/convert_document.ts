// The open document converted to another format, as bytes or text ready to write. Text, sheet, Word and
// picture conversions start from the file on disk; Markdown from the editor text.
import { extensionOf } from '../documents/paths';
import { checkExportLoss, exportLossTarget, type ExportLossCode } from './export_loss_check';
import { docxToHtmlPage, docxToMarkdown, docxToText, htmlToMarkdown, htmlToText, markdownToDocx, markdownToHtmlPage, markdownToText } from './document_export';
import { delimitedTextToText, isTabularJson, jsonToCsv, jsonToYaml, workbookToText } from './sheet_convert';

export interface ConvertSource {
  kind: string;
  path: string;
  // What the editor holds for Markdown, or HTML source mode's text.
  editorText: string;
  htmlSource: string | null;
}

export interface ConvertFiles {
  readText(path: string): Promise<string>;
  readBytes(path: string): Promise<Uint8Array>;
}

// The conversion would drop what the document's rich blocks carry: the caller asks the user first.
export class ConversionLoss extends Error {
  constructor(readonly losses: readonly ExportLossCode[]) {
    super(`conversion would lose: ${losses.join(', ')}`);
  }
}

export const NOT_TABULAR_JSON = '该 JSON 不是表格型（对象数组），转 CSV/Excel 需要表格型；可转 YAML 或原样存 .json';

const SOURCE_NAMES: Record<string, string> = { markdown: 'Markdown', html: 'HTML', docx: 'Word', sheet: 'Excel', image: '图片', csv: 'CSV', json: 'JSON' };

function refusal(source: string, to: string): Error {
  const name = SOURCE_NAMES[source];
  return new Error(name ? `${name}${source === 'image' ? '' : ' '}暂不能存成 .${to}` : `暂不支持把 ${source} 另存为 .${to}`);
}

type Output = string | Uint8Array;
type Converter = (input: { source: ConvertSource; files: ConvertFiles; to: string }) => Promise<Output>;

const same = (...names: string[]) => names;
const TEXT = same('txt', 'text');
const MD = same('md', 'markdown');
const HTML = same('html', 'htm');

function table(rows: Array<[string[], Converter]>): Map<string, Converter> {
  return new Map(rows.flatMap(([targets, convert]) => targets.map((target) => [target, convert] as const)));
}

const markdownText: Converter = async ({ source }) => source.editorText;
const htmlText = async ({ source, files }: Parameters<Converter>[0]) => source.htmlSource ?? (await files.readText(source.path));
const fileText = ({ source, files }: Parameters<Converter>[0]) => files.readText(source.path);
const fileBytes = ({ source, files }: Parameters<Converter>[0]) => files.readBytes(source.path);

const CONVERSIONS: Record<string, Map<string, Converter>> = {
  markdown: table([
    [MD, markdownText],
    [HTML, async ({ source }) => markdownToHtmlPage(source.editorText)],
    [['docx'], async ({ source }) => markdownToDocx(source.editorText)],
    [TEXT, async ({ source }) => markdownToText(source.editorText)],
  ]),
  html: table([
    [HTML, htmlText],
    [MD, async (input) => htmlToMarkdown(await htmlText(input))],
    [['docx'], async (input) => markdownToDocx(htmlToMarkdown(await htmlText(input)))],
    [TEXT, async (input) => htmlToText(await htmlText(input))],
  ]),
  docx: table([
    [HTML, async (input) => docxToHtmlPage(await fileBytes(input))],
    [MD, async (input) => docxToMarkdown(await fileBytes(input))],
    [TEXT, async (input) => docxToText(await fileBytes(input))],
  ]),
  sheet: table([
    [['csv'], async (input) => workbookToText(await fileBytes(input), 'csv')],
    [['json'], async (input) => workbookToText(await fileBytes(input), 'json')],
    [HTML, async (input) => workbookToText(await fileBytes(input), 'html')],
    [TEXT, async (input) => workbookToText(await fileBytes(input), 'tab')],
  ]),
  csv: table([
    [['csv', 'tsv'], fileText],
    [['json'], async (input) => delimitedTextToText(await fileText(input), 'json')],
    [HTML, async (input) => delimitedTextToText(await fileText(input), 'html')],
  ]),
  json: table([
    [['json'], fileText],
    [['yaml', 'yml'], async (input) => jsonToYaml(await fileText(input))],
    [
      ['csv'],
      async (input) => {
        const text = await fileText(input);
        if (!isTabularJson(text)) throw new Error(NOT_TABULAR_JSON);
        return jsonToCsv(text);
      },
    ],
  ]),
};

// Text files go by their own extension; every other kind by its view.
function sourceName(source: ConvertSource): string {
  if (source.kind !== 'text') return source.kind;
  const extension = extensionOf(source.path);
  return extension === 'csv' || extension === 'tsv' ? 'csv' : extension === 'json' ? 'json' : 'text';
}

// `to` is a lower-case extension without the dot. A Markdown conversion that would lose content throws
// ConversionLoss instead of writing less than the document holds.
export async function convertDocument(source: ConvertSource, to: string, files: ConvertFiles): Promise<Output> {
  const name = sourceName(source);
  if (name === 'text') return fileText({ source, files, to });
  const convert = CONVERSIONS[name]?.get(to);
  if (!convert) throw refusal(name, to);
  const checked = name === 'markdown' ? exportLossTarget(to) : null;
  if (checked) {
    const { losses } = checkExportLoss(source.editorText, checked);
    if (losses.length > 0) throw new ConversionLoss(losses);
  }
  return convert({ source, files, to });
}
