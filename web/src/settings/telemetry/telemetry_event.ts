// The usage-statistics event: its fields in their order, and the checks that keep anything but
// format words, routes and failure classes out of it.
import { errorText } from '../../bridge/command_error';

export type TelemetryKind = 'launch' | 'open' | 'open_fail' | 'edit' | 'convert' | 'crash' | 'quit';

export interface TelemetryFields {
  fmt?: string;
  ext?: string;
  via?: string;
  err?: string;
  durS?: number;
  toFmt?: string;
  // For "crash": the crash key.
  detail?: string;
}

export interface TelemetryFacts {
  deviceId: string;
  platform: string;
  appVersion: string;
  hour: number;
  internal: boolean;
}

export const PLATFORMS = new Set(['win', 'mac-arm', 'mac-intel', 'linux']);
const ROUTES = new Set(['drag', 'menu', 'recent', 'folder', 'assoc', 'cli']);
const FAILURE_CLASSES = new Set(['unsupported', 'corrupt', 'toolarge', 'perm', 'timeout', 'other']);
const FORMAT_WORD = /^[a-z0-9]{1,12}$/;
const MAX_DURATION_S = 86_400;
const MAX_DETAIL = 2_000;

export const isFormatWord = (value: string): boolean => FORMAT_WORD.test(value);

// The event as sent, or the reason it may not be sent at all.
export function buildEvent(kind: TelemetryKind, fields: TelemetryFields, facts: TelemetryFacts): Record<string, unknown> | { refused: string } {
  if (fields.fmt !== undefined && !isFormatWord(fields.fmt)) return { refused: '[telemetry] 拒绝上报：fmt 不是纯格式名' };
  if (fields.toFmt !== undefined && !isFormatWord(fields.toFmt)) return { refused: '[telemetry] 拒绝上报：to_fmt 不是纯格式名' };
  const event: Record<string, unknown> = {
    device_id: facts.deviceId,
    kind,
    platform: facts.platform,
    app_version: facts.appVersion,
    hour: facts.hour,
  };
  if (fields.fmt !== undefined) event.fmt = fields.fmt;
  if (fields.via !== undefined && ROUTES.has(fields.via)) event.via = fields.via;
  if (fields.err !== undefined && FAILURE_CLASSES.has(fields.err)) event.err = fields.err;
  if (Number.isInteger(fields.durS) && fields.durS! >= 0 && fields.durS! <= MAX_DURATION_S) event.dur_s = fields.durS;
  if (fields.toFmt !== undefined) event.to_fmt = fields.toFmt;
  if (fields.ext !== undefined && isFormatWord(fields.ext)) event.ext = fields.ext;
  if (kind === 'crash' && fields.detail !== undefined) event.detail = { stack: cleanCrashText(fields.detail).slice(0, MAX_DETAIL) };
  if (facts.internal) event.internal = true;
  return event;
}

// The failure class of an error, by its message or text; the first rule that matches wins.
export function classifyError(error: unknown): string {
  const text = errorText(error).toLowerCase();
  const rules: [string, string[]][] = [
    ['perm', ['permission denied', 'eacces', 'os error 13']],
    ['unsupported', ['utf-8', 'invalid utf8', '不支持的格式']],
    ['timeout', ['timed out', 'timeout']],
    ['toolarge', ['too large', 'enomem', 'out of memory']],
    ['corrupt', ['corrupt', 'invalid', 'parse', 'malformed']],
  ];
  return rules.find(([, needles]) => needles.some((needle) => text.includes(needle)))?.[0] ?? 'other';
}

// The extension of a file name for `ext`: after the last point, none when that point starts or ends the name.
export function extensionOf(path: string): string | undefined {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return undefined;
  const ext = name.slice(dot + 1).toLowerCase();
  return isFormatWord(ext) ? ext : undefined;
}

const CONVERSION_WORDS: Readonly<Record<string, string>> = { markdown: 'md', htm: 'html', text: 'txt' };

// A format of a conversion, as an extension word.
export const conversionFormat = (ext: string): string => CONVERSION_WORDS[ext.toLowerCase()] ?? ext.toLowerCase();

// Error texts quote paths and document text: file URLs and absolute paths become "<path>" and
// e-mail addresses "<email>"; the page's own script addresses (scheme://host/...) stay.
export function cleanCrashText(text: string): string {
  return text
    .replace(/file:\/\/[^\s'"<>()]*/gi, '<path>')
    // A quoted path runs to its closing quote, blanks included.
    .replace(/(['"])~?\/[^'"\n]*\1/g, '$1<path>$1')
    .replace(/(^|[\s'"(=[,{])(~?\/[^\s'"()<>[\]{},]+)/g, '$1<path>')
    .replace(/\b[A-Za-z]:\\[^\s'"<>()]*/g, '<path>')
    .replace(/[\w.+-]+@[\w-]+(\.[\w-]+)+/g, '<email>');
}
