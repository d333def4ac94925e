import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import * as wrappers from '../../src/bridge/commands';
import { FakeBridge, fakeCommandRows } from '../../src/bridge/fake/fake_bridge';
import { installTransport } from '../../src/bridge/transport';

// The native command table as CTest checks it against the live rows (scripts/check_command_manifest.sh).
interface ManifestRow {
  name: string;
  args: { key: string; kind: string }[];
  injected: string[];
  mode: 'main' | 'pool';
  reply: 'json' | 'null' | 'raw' | 'json_bytes';
  callers: string;
}

const manifest: ManifestRow[] = JSON.parse(
  readFileSync(new URL('../contract/command_manifest.json', import.meta.url), 'utf8'),
);
const byName = new Map(manifest.map((row) => [row.name, row]));

test('the fake bridge has one row per native command, with the same keys, kinds and reply', () => {
  const fake = Object.fromEntries(fakeCommandRows.map(({ name, args, reply }) => [name, { args, reply }]));
  const native = Object.fromEntries(manifest.map(({ name, args, reply }) => [name, { args, reply }]));
  expect(fake).toEqual(native);
});

// Every exported wrapper is called once; whatever it sends must be a native command with exactly its keys.
test('every page wrapper sends a native command with its keys, and every command has a wrapper', async () => {
  const bridge = new FakeBridge();
  installTransport(bridge);
  const placeholder = { id: 1 }; // stands for any argument: a channel needs its id, the rest only travel
  const sent = new Map<string, string[]>();
  for (const [wrapper, call] of Object.entries(wrappers)) {
    if (typeof call !== 'function') continue;
    const before = bridge.calls.length;
    await (call as (...args: unknown[]) => Promise<unknown>)(...Array(call.length).fill(placeholder)).catch(() => undefined);
    const made = bridge.calls.slice(before);
    expect(made, `${wrapper} makes one call`).toHaveLength(1);
    const { command, args } = made[0]!;
    expect(args, `${wrapper} sends JSON arguments`).not.toBeInstanceOf(Uint8Array);
    sent.set(command, Object.keys(args).sort());
  }
  const expected = new Map(manifest.map((row) => [row.name, row.args.map((spec) => spec.key).sort()]));
  for (const [command, keys] of sent) {
    expect(byName.has(command), `${command} is a native command`).toBe(true);
    expect(keys, `the keys sent to ${command}`).toEqual(expected.get(command));
  }
  expect([...expected.keys()].filter((command) => !sent.has(command)), 'commands without a page wrapper').toEqual([]);
});
