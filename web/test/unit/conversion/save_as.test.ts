// @vitest-environment jsdom
import { strFromU8, unzipSync } from 'fflate';
import { beforeEach, describe, expect, test } from 'vitest';
import { SaveAs, withExtension, type SaveAsDeps, type SaveAsOutcome } from '../../../src/conversion/save_as';
import { SAVE_COPY } from '../../../src/conversion/save_as_matrix';
import type { SaveAsSource } from '../../../src/conversion/save_as_producers';
import type { FileKind } from '../../../src/documents/file_kind';
import { translate } from '../../../src/i18n/translate';

const ADVANCED_TABLE = '<table data-tiru-table="1"><tr><td>a</td></tr></table>';

interface World {
  written: Map<string, string | Uint8Array>;
  calls: string[];
  messages: Array<string | null>;
  opened: string[];
  converted: string[][];
  dialogAnswer: string | null;
  nativeDialogWorks: boolean;
  existing: Set<string>;
  readOnly: Set<string>;
  // Links and where they lead.
  links: Map<string, string>;
  replaceAnswer: boolean;
  writeFails: string | null;
  revision: number;
  source: SaveAsSource | null;
}

let world: World;
let saveAs: SaveAs;

function source(kind: FileKind, path: string | null, patch: Partial<SaveAsSource> = {}): SaveAsSource {
  const extension = path ? (path.split('.').pop() ?? '').toLowerCase() : '';
  return { kind, path, extension, editorText: '', encoding: 'UTF-8', htmlText: () => null, officeEditing: false, office: null, view: null, ...patch };
}

function write(path: string, content: string | Uint8Array): Promise<null> {
  if (world.writeFails) return Promise.reject(new Error(world.writeFails));
  world.written.set(path, content);
  return Promise.resolve(null);
}

beforeEach(() => {
  world = {
    written: new Map(),
    calls: [],
    messages: [],
    opened: [],
    converted: [],
    dialogAnswer: '/d/out',
    nativeDialogWorks: true,
    existing: new Set(),
    readOnly: new Set(),
    links: new Map(),
    replaceAnswer: false,
    writeFails: null,
    revision: 1,
    source: null,
  };
  const deps: SaveAsDeps = {
    t: translate('zh'),
    source: () => world.source,
    saveRevision: () => ({ documentId: 'file:/d/a.md', revision: world.revision }),
    documentIdOf: (path) => `file:${path.normalize('NFC')}`,
    saveOpenDocument: async () => {
      world.calls.push('save');
      return true;
    },
    writeTextFile: (path, content) => write(path, content),
    writeBinaryFile: (path, data) => write(path, data),
    writeBase64File: (path, data) => write(path, `base64:${data}`),
    copyFileTo: (src, dst) => {
      world.calls.push(`copy ${src} -> ${dst}`);
      return write(dst, `copy of ${src}`);
    },
    nativeSaveDialog: async (name) => {
      world.calls.push(`native dialog ${name}`);
      if (!world.nativeDialogWorks) throw new Error('no panel');
      return world.dialogAnswer;
    },
    saveDialog: async (name, filters) => {
      world.calls.push(`dialog ${name} ${JSON.stringify(filters)}`);
      return world.dialogAnswer;
    },
    inspectTarget: async (path) => ({
      exists: world.existing.has(path) || world.readOnly.has(path) || world.links.has(path),
      readOnly: world.readOnly.has(path),
      resolvedPath: world.links.get(path) ?? path,
    }),
    confirmReplace: async (path) => {
      world.calls.push(`replace? ${path}`);
      return world.replaceAnswer;
    },
    open: async (path) => void world.opened.push(path),
    message: (text) => void world.messages.push(text),
    convertReported: (from, to) => void world.converted.push([from, to]),
    log: () => undefined,
    readFileBytes: async () => new Uint8Array([1, 2, 3]),
    convertHeic: async (src, dst, fmt) => {
      world.calls.push(`heic ${src} -> ${dst} as ${fmt}`);
      return null;
    },
    readHeicPreview: async () => new Uint8Array(),
    saveMarkdownToPath: async (path) => {
      world.calls.push(`markdown to ${path}`);
      return true;
    },
    saveHtmlToPath: async (path, html) => {
      world.calls.push(`html to ${path}`);
      await write(path, html);
      return true;
    },
    withLocalImages: async (markdown) => markdown,
  };
  saveAs = new SaveAs(deps);
});

const lastMessage = () => world.messages.at(-1) ?? null;

describe('save as a converted file', () => {
  test('a new document as Word: the name is asked with the extension, written, reported and opened', async () => {
    world.source = source('markdown', null, { editorText: '# Title\n\nBody' });
    await expect(saveAs.run({ ext: 'docx' })).resolves.toEqual({ status: 'written', path: '/d/out.docx' });
    expect(world.calls).toEqual(['native dialog 未命名.docx']);
    const members = unzipSync(world.written.get('/d/out.docx') as Uint8Array);
    expect(strFromU8(members['word/document.xml']!)).toContain('Body');
    expect(world.converted).toEqual([['md', 'docx']]);
    expect(world.opened).toEqual(['/d/out.docx']);
    expect(saveAs.state.get().busy).toBe(false);
  });

  test('a Markdown document of over a million characters is written as Word with all its text', async () => {
    const words = 'word '.repeat(200);
    const paragraphs = Array.from({ length: 1_000 }, (_, index) => `Paragraph ${index} with **bold** ${words}and a [link](https://example.com/${index % 7}).`);
    world.source = source('markdown', '/d/big.md', { editorText: paragraphs.join('\n\n') });
    expect(world.source.editorText.length).toBeGreaterThan(1_000_000);
    await expect(saveAs.run({ ext: 'docx' })).resolves.toEqual({ status: 'written', path: '/d/out.docx' });
    const members = unzipSync(world.written.get('/d/out.docx') as Uint8Array);
    const body = strFromU8(members['word/document.xml']!);
    expect(body.match(/<w:p>/g)).toHaveLength(1_000);
    expect(body).toContain('>Paragraph 999 with <');
    // One relationship per distinct address.
    expect(strFromU8(members['word/_rels/document.xml.rels']!).match(/TargetMode="External"/g)).toHaveLength(7);
  }, 30_000);

  test.each<[string, string, string]>([
    ['no extension', '/d/out', '/d/out.docx'],
    ['the extension in upper case', '/d/OUT.DOCX', '/d/OUT.DOCX'],
    ['another extension', '/d/out.txt', '/d/out.txt.docx'],
  ])('a dialog answer with %s', (_name, answer, expected) => {
    expect(withExtension(answer, 'docx')).toBe(expected);
  });

  test('an appended extension naming an existing file asks before replacing it', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: 'x' });
    world.existing.add('/d/out.html');
    await expect(saveAs.run({ ext: 'html' })).resolves.toEqual({ status: 'cancelled' });
    expect(world.calls).toContain('replace? /d/out.html');
    expect(world.written.size).toBe(0);
    world.replaceAnswer = true;
    await expect(saveAs.run({ ext: 'html' })).resolves.toMatchObject({ status: 'written', path: '/d/out.html' });
  });

  test('without the native panel the framework dialog asks', async () => {
    world.source = source('markdown', '/d/notes.md', { editorText: 'x' });
    world.nativeDialogWorks = false;
    await saveAs.run({ ext: 'txt' });
    expect(world.calls).toEqual(['native dialog notes.txt', 'dialog notes.txt []']);
    expect(world.written.get('/d/out.txt')).toBe('x\n');
  });

  test('a cancelled dialog writes nothing and says nothing', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: 'x' });
    world.dialogAnswer = null;
    await expect(saveAs.run({ ext: 'docx' })).resolves.toEqual({ status: 'cancelled' });
    expect({ written: world.written.size, opened: world.opened, message: lastMessage() }).toEqual({ written: 0, opened: [], message: null });
  });

  test('a failed write reports its text, opens nothing and leaves the busy state', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: 'x' });
    world.writeFails = 'Permission denied (os error 13)';
    await expect(saveAs.run({ ext: 'txt' })).resolves.toEqual({ status: 'failed', text: 'Permission denied (os error 13)' });
    expect(lastMessage()).toBe('另存为失败：Permission denied (os error 13)');
    expect({ opened: world.opened, converted: world.converted, busy: saveAs.state.get().busy }).toEqual({ opened: [], converted: [], busy: false });
  });

  test('Markdown as Markdown becomes the open document and is not opened again', async () => {
    world.source = source('markdown', '/d/a.txt', { editorText: 'x' });
    await expect(saveAs.run({ ext: 'md' })).resolves.toMatchObject({ status: 'written', path: '/d/out.md' });
    expect(world.calls).toContain('markdown to /d/out.md');
    expect({ opened: world.opened, converted: world.converted }).toEqual({ opened: [], converted: [['txt', 'md']] });
  });

  test('an HTML page as HTML becomes the open document and is not opened again', async () => {
    world.source = source('html', '/d/p.html', { htmlText: () => '<p>edited</p>' });
    await expect(saveAs.run({ ext: 'html' })).resolves.toMatchObject({ status: 'written', path: '/d/out.html' });
    expect(world.calls).toContain('html to /d/out.html');
    expect({ written: world.written.get('/d/out.html'), opened: world.opened, converted: world.converted }).toEqual({ written: '<p>edited</p>', opened: [], converted: [] });
  });

  test('a target that is the open document itself goes through the ordinary save', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: 'x' });
    world.dialogAnswer = '/d/a.md';
    await expect(saveAs.run({ ext: 'md' })).resolves.toEqual({ status: 'written', path: '/d/a.md' });
    expect(world.calls).toEqual(['native dialog a.md', 'save']);
    expect(world.written.size).toBe(0);
  });

  test('a link to the open document goes through the ordinary save too', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: 'x' });
    world.existing.add('/d/a.md');
    world.links.set('/e/alias.md', '/d/a.md');
    world.dialogAnswer = '/e/alias.md';
    await expect(saveAs.run({ ext: 'md' })).resolves.toEqual({ status: 'written', path: '/d/a.md' });
    expect(world.calls).toEqual(['native dialog a.md', 'save']);
    expect(world.written.size).toBe(0);
  });

  test.each<[string, string]>([
    ['a converted target', 'html'],
    ['a same-format copy', SAVE_COPY],
  ])('%s that is read-only is never replaced', async (_name, ext) => {
    world.source = source(ext === SAVE_COPY ? 'archive' : 'markdown', ext === SAVE_COPY ? '/d/box.zip' : '/d/a.md', { editorText: 'x' });
    world.dialogAnswer = '/d/locked';
    world.readOnly.add('/d/locked');
    world.readOnly.add('/d/locked.html');
    const text = ext === SAVE_COPY ? '「locked」是只读文件，没有替换它。' : '「locked.html」是只读文件，没有替换它。';
    await expect(saveAs.run({ ext, presetPath: ext === SAVE_COPY ? null : '/d/locked.html' })).resolves.toEqual({ status: 'refused', text });
    expect({ written: world.written.size, opened: world.opened, message: lastMessage() }).toEqual({ written: 0, opened: [], message: text });
  });

  test('a preset path asks nothing and opens the result only when asked to', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: 'x' });
    await saveAs.run({ ext: 'txt', presetPath: '/d/agent.txt' });
    await saveAs.run({ ext: 'txt', presetPath: '/d/agent2.txt', openAfter: true });
    expect(world.calls).toEqual([]);
    expect(world.opened).toEqual(['/d/agent2.txt']);
  });
});

describe('a view that writes its own document', () => {
  const drawingView = (edited: Uint8Array | null, confirmed: string[]) =>
    source('cad', '/d/p.dxf', {
      view: {
        exportPdf: async () => ({ bytes: new Uint8Array([37, 80]), pages: 2 }),
        editedFile: async () => edited,
        saved: (kind, pages) => void confirmed.push(`${kind} ${pages ?? ''}`.trim()),
      },
    });

  test.each<[string, string, Uint8Array | null, Uint8Array | string, string]>([
    ['its PDF', 'pdf', null, new Uint8Array([37, 80]), 'pdf 2'],
    ['its edited drawing', 'dxf', new Uint8Array([48, 10]), new Uint8Array([48, 10]), 'file'],
    ['an unedited drawing as a copy', 'dxf', null, 'copy of /d/p.dxf', 'file'],
  ])('%s is written and confirmed in the view; the result stays closed when asked', async (_name, ext, edited, content, confirmation) => {
    const confirmed: string[] = [];
    world.source = drawingView(edited, confirmed);
    await expect(saveAs.run({ ext, openAfter: false })).resolves.toEqual({ status: 'written', path: `/d/out.${ext}` });
    expect(world.written.get(`/d/out.${ext}`)).toEqual(content);
    expect(confirmed).toEqual([confirmation]);
    expect(world.opened).toEqual([]);
  });

  test('its edited drawing saved over the open file is written there, not handed to the ordinary save', async () => {
    const confirmed: string[] = [];
    world.source = drawingView(new Uint8Array([48, 10]), confirmed);
    world.dialogAnswer = '/d/p.dxf';
    await expect(saveAs.run({ ext: 'dxf', openAfter: false })).resolves.toEqual({ status: 'written', path: '/d/p.dxf' });
    expect(world.written.get('/d/p.dxf')).toEqual(new Uint8Array([48, 10]));
    expect(world.calls).not.toContain('save');
    expect(confirmed).toEqual(['file']);
  });
});

describe('the loss dialog', () => {
  test('asked once per request: continuing writes, the next conversion asks again', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: ADVANCED_TABLE });
    await expect(saveAs.run({ ext: 'html' })).resolves.toEqual({ status: 'needs-confirmation' });
    expect(saveAs.state.get().loss.dialog?.losses).toEqual(['tiru-editability']);
    expect(world.calls).toEqual([]);
    await expect(saveAs.continueAfterLoss()).resolves.toMatchObject({ status: 'written', path: '/d/out.html' });
    await expect(saveAs.run({ ext: 'html' })).resolves.toEqual({ status: 'needs-confirmation' });
  });

  test('Word and Markdown targets never ask', async () => {
    world.source = source('markdown', '/d/a.md', { editorText: ADVANCED_TABLE });
    for (const ext of ['docx', 'md']) await expect(saveAs.run({ ext })).resolves.toMatchObject({ status: 'written' });
  });
});

describe('sources on disk and in views', () => {
  const cases: Array<[string, () => SaveAsSource, string, SaveAsOutcome, string | null]> = [
    [
      'a Word document in edit mode with an edit that found no place',
      () => source('docx', '/d/r.docx', { officeEditing: true, office: { commitEdits: async () => ({ bytes: new Uint8Array([9]), baseBytes: new Uint8Array([1]), applied: 1, failed: 2 }), acceptSavedBytes: () => false } }),
      'docx',
      { status: 'refused', text: '未另存：2 处文字无法安全定位，未生成不完整副本。' },
      null,
    ],
    ['a Word document outside edit mode is copied', () => source('docx', '/d/r.docx'), 'docx', { status: 'written', path: '/d/out.docx' }, 'copy of /d/r.docx'],
    ['a JSON object as CSV', () => source('text', '/d/o.json', { editorText: '{"a":1}' }), 'csv', { status: 'refused', text: '该 JSON 不是表格型（对象数组），转 CSV/Excel 需要表格型；可转 YAML 或原样存 .json' }, null],
    ['a GB18030 CSV as CSV gets a byte-order mark', () => source('text', '/d/t.csv', { editorText: 'a,b\n', encoding: 'GB18030' }), 'csv', { status: 'written', path: '/d/out.csv' }, '\uFEFFa,b\n'],
    ['a text document with unsaved edits is saved as it stands', () => source('text', '/d/n.txt', { editorText: 'edited\n' }), 'txt', { status: 'written', path: '/d/out.txt' }, 'edited\n'],
    ['a CSV as YAML', () => source('text', '/d/t.csv', { editorText: 'a,b\n' }), 'yaml', { status: 'refused', text: 'CSV 暂不能存成 .yaml' }, null],
    ['a model as PNG', () => source('model3d', '/d/m.glb'), 'png', { status: 'refused', text: '暂不支持把 model3d 另存为 .png' }, null],
    ['a PowerPoint deck as PDF', () => source('pptx', '/d/s.pptx'), 'pdf', { status: 'refused', text: 'PPT 暂不能存成 .pdf' }, null],
    ['a drawing as PDF without its view', () => source('cad', '/d/p.dxf'), 'pdf', { status: 'refused', text: 'CAD 视图还没准备好' }, null],
    ['a drawing in its own format without its view is copied', () => source('cad', '/d/p.dxf'), 'dxf', { status: 'written', path: '/d/out.dxf' }, 'copy of /d/p.dxf'],
    ['an HTML page that cannot be read', () => source('html', '/d/p.html'), 'md', { status: 'refused', text: '读不到编辑内容（请在编辑态）' }, null],
    ['an HTML page as Markdown', () => source('html', '/d/p.html', { htmlText: () => '<h1>Hi</h1>' }), 'md', { status: 'written', path: '/d/out.md' }, '# Hi\n'],
  ];
  test.each(cases)('%s', async (_name, make, ext, outcome, content) => {
    world.source = make();
    await expect(saveAs.run({ ext })).resolves.toEqual(outcome);
    if (outcome.status === 'refused') expect(lastMessage()).toBe(outcome.text);
    expect(world.written.get('/d/out.' + ext) ?? null).toEqual(content);
  });

  test('a converter failure is shown in the interface language', async () => {
    world.source = source('text', '/d/t.csv', { editorText: 'a,b\n' });
    world.writeFails = 'convertSheetTimedOut';
    await expect(saveAs.run({ ext: 'csv' })).resolves.toEqual({ status: 'failed', text: '表格转换超时，已停止（文件可能已损坏或过于复杂）' });
    expect(lastMessage()).toBe('另存为失败：表格转换超时，已停止（文件可能已损坏或过于复杂）');
  });

  test('a HEIC picture as JPEG is converted by the native side straight to the target', async () => {
    world.source = source('heic', '/d/p.heic');
    await saveAs.run({ ext: 'jpg' });
    expect(world.calls).toContain('heic /d/p.heic -> /d/out.jpg as jpg');
  });
});

describe('the same-format copy', () => {
  test('an archive is copied byte for byte to where the dialog says, then opened', async () => {
    world.source = source('archive', '/d/box.zip');
    await expect(saveAs.run({ ext: SAVE_COPY })).resolves.toEqual({ status: 'written', path: '/d/out' });
    expect(world.calls).toEqual(['dialog box.zip [{"name":"ZIP","extensions":["zip"]}]', 'copy /d/box.zip -> /d/out']);
    expect(world.opened).toEqual(['/d/out']);
    expect(world.converted).toEqual([]);
  });

  test('a failed copy says so', async () => {
    world.source = source('archive', '/d/box.zip');
    world.writeFails = 'No space left on device';
    await expect(saveAs.run({ ext: SAVE_COPY })).resolves.toMatchObject({ status: 'failed' });
    expect(lastMessage()).toBe('另存副本失败：No space left on device');
    expect(saveAs.state.get().busy).toBe(false);
  });
});
