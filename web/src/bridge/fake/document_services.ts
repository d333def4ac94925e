import { sourceFingerprint } from '../fingerprints';
import { encodeBase64 } from './base64';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import { splitExtension, lastComponent } from './native_paths';
import { readChatImage, saveChatImage } from './data_folder';
import { readOfficeIndex, readOfficeRange } from './office_package';
import { CommandError } from './os_error';

const HTML_LIMIT_BYTES = 64 * 1024 * 1024;
const CHARSET_WINDOW_BYTES = 8192;

const MIME_BY_EXTENSION: Record<string, string> = {
  js: 'text/javascript', mjs: 'text/javascript', png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg',
  gif: 'image/gif', svg: 'image/svg+xml', webp: 'image/webp', avif: 'image/avif', bmp: 'image/bmp',
  ico: 'image/x-icon', css: 'text/css', ttf: 'font/ttf', otf: 'font/otf', woff: 'font/woff', woff2: 'font/woff2',
  mp4: 'video/mp4', webm: 'video/webm', mp3: 'audio/mpeg',
};

function mimeOf(path: string): string {
  const extension = splitExtension(lastComponent(path) ?? '').extension.slice(1).toLowerCase();
  return MIME_BY_EXTENSION[extension] ?? 'application/octet-stream';
}

// The decoder of a WHATWG encoding label, or null for a label it does not know.
function decoderFor(label: string): ((bytes: Uint8Array) => string) | null {
  try {
    const decoder = new TextDecoder(label);
    return (bytes) => decoder.decode(bytes);
  } catch {
    return null;
  }
}

// A byte-order mark, else a charset declaration near the start, else UTF-8 (lossy when it must).
function readHtmlSource(bytes: Uint8Array): string {
  if (bytes.length > HTML_LIMIT_BYTES) throw new CommandError('HTML file is too large');
  const boms: [number[], string][] = [[[0xef, 0xbb, 0xbf], 'utf-8'], [[0xff, 0xfe], 'utf-16le'], [[0xfe, 0xff], 'utf-16be']];
  for (const [bom, label] of boms) {
    if (bom.every((byte, i) => bytes[i] === byte)) return new TextDecoder(label).decode(bytes);
  }
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, CHARSET_WINDOW_BYTES));
  const declared = /charset\s*=\s*["']?([A-Za-z0-9_:.-]+)/i.exec(head)?.[1];
  const decode = (declared === undefined ? null : decoderFor(declared)) ?? decoderFor('utf-8')!;
  return decode(bytes);
}

const emptyAudioMeta = { title: null, artist: null, album: null, durationSecs: null, hasCover: false, coverMime: null };

// What the page uses of the document services; the heavy ones answer as unbuilt rows do.
export const documentServiceRows: FakeCommandRow[] = [
  {
    name: 'read_html_source',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => readHtmlSource(core.fs.readFile(a.text('path'))),
  },
  { name: 'read_html_inlined', args: [arg.string('path')], reply: 'json' },
  {
    name: 'file_to_data_uri',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => `data:${mimeOf(a.text('path'))};base64,${encodeBase64(core.fs.readFile(a.text('path')))}`,
  },
  {
    name: 'read_office_index',
    args: [arg.string('path')],
    reply: 'raw',
    run: (a, core) => readOfficeIndex(core, a.text('path')),
  },
  {
    name: 'read_office_range',
    args: [arg.string('path'), arg.u64('offset'), arg.size('length')],
    reply: 'raw',
    run: (a, core) => readOfficeRange(core, a.text('path'), a.value('offset') as number, a.value('length') as number),
  },
  { name: 'read_pptx_font_pack', args: [], reply: 'json' },
  { name: 'read_heic_preview', args: [arg.string('path'), arg.optBoolean('full')], reply: 'raw' },
  { name: 'convert_heic', args: [arg.string('src'), arg.string('dst'), arg.string('fmt')], reply: 'null' },
  {
    name: 'read_windows_image_preview',
    args: [arg.string('path'), arg.u32('frameIndex'), arg.string('requestId')],
    reply: 'raw',
    run: () => {
      throw new CommandError('windows-only');
    },
  },
  { name: 'cancel_windows_image_preview', args: [arg.string('requestId')], reply: 'null', run: () => undefined },
  { name: 'save_chat_image', args: [arg.base64('data')], reply: 'json', run: (a, core) => saveChatImage(core, a.text('data')) },
  { name: 'read_chat_image', args: [arg.string('name')], reply: 'raw', run: (a, core) => readChatImage(core, a.text('name')) },
  { name: 'read_pdf_bytes', args: [arg.string('path')], reply: 'raw', run: (a, core) => core.fs.readFile(a.text('path')) },
  {
    name: 'pdf_source_fingerprint',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => sourceFingerprint(core.fs.readFile(a.text('path'))),
  },
  {
    name: 'binary_source_fingerprint',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => sourceFingerprint(core.fs.readFile(a.text('path'))),
  },
  { name: 'read_audio_meta', args: [arg.string('path')], reply: 'json', run: () => emptyAudioMeta },
  { name: 'read_audio_cover', args: [arg.string('path')], reply: 'raw', run: () => new Uint8Array() },
  { name: 'ocr_image', args: [arg.base64('data')], reply: 'json' },
  { name: 'step_native_available', args: [], reply: 'json', run: () => false },
  { name: 'step_convert', args: [arg.string('path'), arg.u32('job'), arg.channel('onEvent')], reply: 'json' },
  { name: 'step_cancel', args: [arg.u32('job')], reply: 'null', run: () => undefined },
  { name: 'step_release', args: [arg.string('path')], reply: 'null', run: () => undefined },
  { name: 'system_memory_bytes', args: [], reply: 'json', run: (_a, core) => core.physicalMemoryBytes },
];
