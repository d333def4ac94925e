import type { InvokeArgs } from '../transport';
import { CommandError } from './os_error';

// Argument decoding with the native command table's kinds and error texts.

export type ArgKind =
  | 'string' | 'boolean' | 'u32' | 'u64' | 'size' | 'strings' | 'bytes'
  | 'opt_string' | 'opt_boolean' | 'opt_u32' | 'opt_size' | 'menu_labels' | 'channel';

export interface ArgSpec {
  key: string;
  kind: ArgKind;
}

export const arg = {
  string: (key: string): ArgSpec => ({ key, kind: 'string' }),
  boolean: (key: string): ArgSpec => ({ key, kind: 'boolean' }),
  u32: (key: string): ArgSpec => ({ key, kind: 'u32' }),
  u64: (key: string): ArgSpec => ({ key, kind: 'u64' }),
  size: (key: string): ArgSpec => ({ key, kind: 'size' }),
  strings: (key: string): ArgSpec => ({ key, kind: 'strings' }),
  bytes: (key: string): ArgSpec => ({ key, kind: 'bytes' }),
  // Base64 travels as a plain string; the command decodes it.
  base64: (key: string): ArgSpec => ({ key, kind: 'string' }),
  optString: (key: string): ArgSpec => ({ key, kind: 'opt_string' }),
  optBoolean: (key: string): ArgSpec => ({ key, kind: 'opt_boolean' }),
  optU32: (key: string): ArgSpec => ({ key, kind: 'opt_u32' }),
  optSize: (key: string): ArgSpec => ({ key, kind: 'opt_size' }),
  menuLabels: (key: string): ArgSpec => ({ key, kind: 'menu_labels' }),
  channel: (key: string): ArgSpec => ({ key, kind: 'channel' }),
};

export type DecodedArgs = Record<string, unknown>;

function describe(value: unknown): string {
  if (value === null) return 'null';
  if (typeof value === 'boolean') return `boolean \`${value}\``;
  if (typeof value === 'number') return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === 'string') return `string ${JSON.stringify(value)}`;
  if (Array.isArray(value)) return 'sequence';
  if (typeof value === 'object') return 'map';
  return 'value';
}

const invalidType = (value: unknown, expected: string) => `invalid type: ${describe(value)}, expected ${expected}`;
const invalidValue = (value: unknown, expected: string) => `invalid value: ${describe(value)}, expected ${expected}`;

function unsigned(value: unknown, max: number, name: string): number {
  if (typeof value !== 'number' || !Number.isInteger(value)) throw invalidType(value, name);
  if (value < 0 || value > max) throw invalidValue(value, name);
  return value;
}

function text(value: unknown): string {
  if (typeof value !== 'string') throw invalidType(value, 'a string');
  return value;
}

function decodeValue(kind: ArgKind, value: unknown): unknown {
  switch (kind) {
    case 'string':
      return text(value);
    case 'opt_string':
      return value === null ? undefined : text(value);
    case 'boolean':
    case 'opt_boolean':
      if (kind === 'opt_boolean' && value === null) return undefined;
      if (typeof value !== 'boolean') throw invalidType(value, 'a boolean');
      return value;
    case 'u32':
    case 'opt_u32':
      if (kind === 'opt_u32' && value === null) return undefined;
      return unsigned(value, 0xffffffff, 'u32');
    case 'u64':
    case 'size':
    case 'opt_size':
      if (kind === 'opt_size' && value === null) return undefined;
      return unsigned(value, Number.MAX_SAFE_INTEGER, kind === 'u64' ? 'u64' : 'usize');
    case 'strings':
      if (!Array.isArray(value)) throw invalidType(value, 'a sequence');
      return value.map(text);
    case 'bytes':
      if (value instanceof Uint8Array) return value.slice(); // sent beside the JSON, as the program takes it
      if (!Array.isArray(value)) throw invalidType(value, 'a sequence');
      return Uint8Array.from(value, (item: unknown) => unsigned(item, 255, 'u8'));
    case 'channel':
      return unsigned(value, 0xffffffff, 'a channel id');
    case 'menu_labels':
      return value;
  }
}

const isOptional = (kind: ArgKind) => kind.startsWith('opt_');

export function decodeArgs(command: string, specs: readonly ArgSpec[], payload: InvokeArgs): DecodedArgs {
  const decoded: DecodedArgs = {};
  for (const spec of specs) {
    const refuse = (reason: string) =>
      new CommandError(`invalid args \`${spec.key}\` for command \`${command}\`: ${reason}`);
    if (payload instanceof Uint8Array) {
      throw refuse(`command ${command} expected a value for key ${spec.key} but the IPC call used a bytes payload`);
    }
    if (!Object.hasOwn(payload, spec.key) || payload[spec.key] === undefined) {
      if (isOptional(spec.kind)) continue;
      throw refuse(`command ${command} missing required key ${spec.key}`);
    }
    try {
      decoded[spec.key] = decodeValue(spec.kind, payload[spec.key]);
    } catch (reason) {
      if (typeof reason === 'string') throw refuse(reason);
      throw reason;
    }
  }
  return decoded;
}
