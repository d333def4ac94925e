import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The shared table of command cases: the state before, the calls with their replies,
// the state after. The same files run against the fake bridge here and against the
// native command table in tests/files/command_contract_test.cpp.
//
// Strings may name places: {root} (a fresh folder), {support} (the application-support
// folder), {data} (the data folder), and values captured by earlier steps.
// Expected values may be matchers: {"$match": regex}, {"$type": "number"}, {"$length": n};
// {"$repeat": [text, n]} stands for the text repeated n times, in arguments and replies.
// An argument {"$content": spec} is bytes that the page's bridge sends after the JSON text.

export interface ContentSpec {
  text?: string;
  repeat?: number;
  hex?: string;
  bytes?: number[];
  mode?: string;
  mtime?: number;
}

export interface ContractStep {
  call: string;
  args?: Record<string, unknown>;
  reply?: unknown;
  raw?: ContentSpec;
  error?: unknown;
  capture?: Record<string, string>;
}

export interface ContractCase {
  name: string;
  given?: { files?: Record<string, ContentSpec>; dirs?: string[] };
  steps: ContractStep[];
  then?: { files?: Record<string, ContentSpec | null>; dirs?: string[]; listings?: Record<string, string[]> };
}

export type Reply = { kind: 'json'; value: unknown } | { kind: 'raw'; bytes: Uint8Array } | { kind: 'error'; error: string };

export type Entry = { kind: 'file'; bytes: Uint8Array; mode: number } | { kind: 'dir' };

// What a case needs of the side it runs against.
export interface ContractTarget {
  places: { root: string; support: string; data: string };
  writeFile(path: string, bytes: Uint8Array, mode: number | undefined, mtime: number | undefined): void;
  makeDir(path: string): void;
  call(command: string, args: Record<string, unknown>): Promise<Reply>;
  entry(path: string): Entry | null;
  list(path: string): string[] | null;
}

const casesDir = fileURLToPath(new URL('./cases/', import.meta.url));

export function loadContractCases(): { file: string; cases: ContractCase[] }[] {
  return readdirSync(casesDir)
    .filter((name) => name.endsWith('.json'))
    .sort()
    .map((file) => ({ file, cases: JSON.parse(readFileSync(join(casesDir, file), 'utf8')) as ContractCase[] }));
}

export function contentBytes(spec: ContentSpec): Uint8Array {
  if (spec.text !== undefined) return new TextEncoder().encode(spec.text.repeat(spec.repeat ?? 1));
  if (spec.hex !== undefined) return Uint8Array.from(spec.hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));
  return Uint8Array.from(spec.bytes ?? []);
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function isRepeat(value: unknown): value is { $repeat: [string, number] } {
  return value !== null && typeof value === 'object' && '$repeat' in value;
}

function isContent(value: unknown): value is { $content: ContentSpec } {
  return value !== null && typeof value === 'object' && '$content' in value;
}

function substitute(value: unknown, vars: Map<string, string>, inRegExp = false): unknown {
  if (isRepeat(value)) return value.$repeat[0].repeat(value.$repeat[1]);
  if (isContent(value)) return contentBytes(value.$content);
  if (typeof value === 'string') {
    return value.replace(/\{([A-Za-z]+)\}/g, (whole, name: string) => {
      const found = vars.get(name);
      if (found === undefined) return whole;
      return inRegExp ? escapeRegExp(found) : found;
    });
  }
  if (Array.isArray(value)) return value.map((item) => substitute(item, vars, inRegExp));
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(
      Object.entries(value).map(([key, item]) => [key, substitute(item, vars, inRegExp || key === '$match')]),
    );
  }
  return value;
}

// Where `actual` differs from `expected`, or null.
export function mismatch(expected: unknown, actual: unknown, at = '$'): string | null {
  const show = (value: unknown) => JSON.stringify(value);
  if (expected !== null && typeof expected === 'object' && !Array.isArray(expected)) {
    const matcher = expected as Record<string, unknown>;
    if ('$match' in matcher) {
      return typeof actual === 'string' && new RegExp(matcher.$match as string).test(actual)
        ? null
        : `${at}: ${show(actual)} does not match /${matcher.$match}/`;
    }
    if ('$type' in matcher) return typeof actual === matcher.$type ? null : `${at}: ${show(actual)} is not a ${matcher.$type}`;
    if ('$length' in matcher) {
      return Array.isArray(actual) && actual.length === matcher.$length
        ? null
        : `${at}: expected ${matcher.$length} elements, got ${show(actual)}`;
    }
    if (actual === null || typeof actual !== 'object' || Array.isArray(actual)) return `${at}: expected an object, got ${show(actual)}`;
    const keys = new Set([...Object.keys(matcher), ...Object.keys(actual)]);
    for (const key of keys) {
      if (!(key in matcher)) return `${at}.${key}: unexpected`;
      if (!(key in actual)) return `${at}.${key}: missing`;
      const inner = mismatch(matcher[key], (actual as Record<string, unknown>)[key], `${at}.${key}`);
      if (inner) return inner;
    }
    return null;
  }
  if (Array.isArray(expected)) {
    if (!Array.isArray(actual) || actual.length !== expected.length) return `${at}: expected ${show(expected)}, got ${show(actual)}`;
    for (let i = 0; i < expected.length; i++) {
      const inner = mismatch(expected[i], actual[i], `${at}[${i}]`);
      if (inner) return inner;
    }
    return null;
  }
  return expected === actual ? null : `${at}: expected ${show(expected)}, got ${show(actual)}`;
}

function pointer(value: unknown, path: string): unknown {
  return path
    .split('/')
    .slice(1)
    .reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], value);
}

const show = (reply: Reply) =>
  reply.kind === 'error' ? `error ${JSON.stringify(reply.error)}` : reply.kind === 'raw' ? `raw [${reply.bytes.join(',')}]` : JSON.stringify(reply.value);

function stepMismatch(step: ContractStep, reply: Reply): string | null {
  if (step.error !== undefined) return reply.kind === 'error' ? mismatch(step.error, reply.error) : `expected an error, got ${show(reply)}`;
  if (step.raw !== undefined) {
    return reply.kind === 'raw' ? mismatch(Array.from(contentBytes(step.raw)), Array.from(reply.bytes)) : `expected raw bytes, got ${show(reply)}`;
  }
  return reply.kind === 'json' ? mismatch(step.reply ?? null, reply.value) : `expected ${JSON.stringify(step.reply ?? null)}, got ${show(reply)}`;
}

function entryMismatch(path: string, expected: ContentSpec | null, entry: Entry | null): string | null {
  if (expected === null) return entry === null ? null : `${path}: should not exist`;
  if (entry?.kind !== 'file') return `${path}: expected a file, found ${entry ? 'a folder' : 'nothing'}`;
  const content = mismatch(Array.from(contentBytes(expected)), Array.from(entry.bytes));
  if (content) return `${path}: content ${content}`;
  if (expected.mode !== undefined && parseInt(expected.mode, 8) !== (entry.mode & 0o7777)) {
    return `${path}: mode ${(entry.mode & 0o7777).toString(8)}, expected ${expected.mode}`;
  }
  return null;
}

// Runs one case; answers its failures (none when it passes) and the commands that are not built yet.
export async function runContractCase(
  contractCase: ContractCase,
  target: ContractTarget,
): Promise<{ failures: string[]; unavailable: string | null }> {
  const vars = new Map(Object.entries(target.places));
  const at = <T>(value: T) => substitute(value, vars) as T;
  for (const dir of contractCase.given?.dirs ?? []) target.makeDir(at(dir));
  for (const [path, spec] of Object.entries(contractCase.given?.files ?? {})) {
    target.writeFile(at(path), contentBytes(at(spec)), spec.mode === undefined ? undefined : parseInt(spec.mode, 8), spec.mtime);
  }
  const failures: string[] = [];
  for (const [index, step] of contractCase.steps.entries()) {
    const reply = await target.call(step.call, at(step.args ?? {}));
    if (reply.kind === 'error' && reply.error === `command ${step.call} is not available yet`) {
      return { failures: [], unavailable: step.call };
    }
    const wrong = stepMismatch(at(step), reply);
    if (wrong) failures.push(`step ${index + 1} (${step.call}): ${wrong}`);
    for (const [name, path] of Object.entries(step.capture ?? {})) {
      if (reply.kind === 'json') vars.set(name, String(pointer(reply.value, path)));
    }
  }
  for (const [path, spec] of Object.entries(contractCase.then?.files ?? {})) {
    const wrong = entryMismatch(at(path), at(spec), target.entry(at(path)));
    if (wrong) failures.push(wrong);
  }
  for (const dir of contractCase.then?.dirs ?? []) {
    if (target.entry(at(dir))?.kind !== 'dir') failures.push(`${at(dir)}: expected a folder`);
  }
  for (const [dir, names] of Object.entries(contractCase.then?.listings ?? {})) {
    const wrong = mismatch(names, target.list(at(dir))?.sort() ?? null);
    if (wrong) failures.push(`listing of ${at(dir)}: ${wrong}`);
  }
  return { failures, unavailable: null };
}
