import { errorText } from '../command_error';
import { installTransport, type ChannelHandle, type InvokeArgs, type Transport } from '../transport';
import { appServiceRows } from './app_services';
import { Args, notAvailable, type FakeCommandRow } from './command_row';
import { decodeArgs } from './command_args';
import { dataFolderRows } from './data_folder';
import { fakeAssetUrl } from './fake_assets';
import { documentServiceRows } from './document_services';
import { FakeCore, type FakeCoreOptions } from './fake_core';
import { markdownAssetRows } from './markdown_assets';
import { moveRows } from './moves';
import { openRequestInboxRows } from './open_request_inbox';
import { plainFileAccessRows } from './plain_file_access';
import { safeWriteRows } from './safe_writes';
import { saveTargetRows } from './save_target';
import { snapshotStoreRows } from './snapshot_store';
import { workspaceListingRows } from './workspace_listing';

export const fakeCommandRows: readonly FakeCommandRow[] = [
  ...appServiceRows,
  ...plainFileAccessRows,
  ...safeWriteRows,
  ...snapshotStoreRows,
  ...dataFolderRows,
  ...openRequestInboxRows,
  ...workspaceListingRows,
  ...moveRows,
  ...markdownAssetRows,
  ...documentServiceRows,
  ...saveTargetRows,
];

// A scripted answer: its value is the reply; a thrown string or error is the call's error text.
export type CommandOverride = (args: InvokeArgs, bridge: FakeBridge) => unknown;

export interface InvokeRecord {
  command: string;
  args: InvokeArgs;
}

export interface EmitRecord {
  event: string;
  payload: unknown;
  target?: string;
}

function replyOf(row: FakeCommandRow, value: unknown): unknown {
  switch (row.reply) {
    case 'null':
      return null;
    case 'raw': {
      const bytes = value as Uint8Array;
      return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    }
    case 'json_bytes':
      return Array.from(value as Uint8Array);
    case 'json':
      return structuredClone(value);
  }
}

// The native side in memory, for browser tests and pages run without the program:
// the same commands, error texts and fingerprints, with scripted answers, injected
// failures and injected events.
export class FakeBridge implements Transport {
  readonly core: FakeCore;
  readonly calls: InvokeRecord[] = [];
  readonly emitted: EmitRecord[] = [];

  private readonly rows = new Map(fakeCommandRows.map((row) => [row.name, row]));
  private readonly overrides = new Map<string, CommandOverride>();
  private readonly failures = new Map<string, { error: string; remaining: number }>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  private readonly channels = new Map<number, (message: unknown) => void>();
  private nextChannelId = 1;

  constructor(options: FakeCoreOptions = {}) {
    this.core = new FakeCore(options);
    this.core.emit = (event, payload) => this.injectEvent(event, payload);
  }

  async invoke(command: string, args: InvokeArgs): Promise<unknown> {
    this.calls.push({ command, args });
    try {
      return await this.answer(command, args);
    } catch (error) {
      throw errorText(error);
    }
  }

  private async answer(command: string, args: InvokeArgs): Promise<unknown> {
    const failure = this.failures.get(command);
    if (failure) {
      if (--failure.remaining <= 0) this.failures.delete(command);
      throw failure.error;
    }
    const override = this.overrides.get(command);
    if (override) return await override(args, this);
    const row = this.rows.get(command);
    if (!row) throw `Command ${command} not found`;
    const decoded = new Args(decodeArgs(command, row.args, args));
    if (!row.run) throw notAvailable(command);
    return replyOf(row, row.run(decoded, this.core));
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    const handlers = this.listeners.get(event) ?? new Set();
    handlers.add(handler);
    this.listeners.set(event, handlers);
    return () => void handlers.delete(handler);
  }

  // The page's own events reach every window, this one included.
  async emit(event: string, payload: unknown, target?: string): Promise<void> {
    this.emitted.push(target === undefined ? { event, payload } : { event, payload, target });
    this.injectEvent(event, payload);
  }

  createChannel(onMessage: (message: unknown) => void): ChannelHandle {
    const id = this.nextChannelId++;
    this.channels.set(id, onMessage);
    return { id, close: () => void this.channels.delete(id) };
  }

  assetUrl(path: string): string {
    return fakeAssetUrl(path);
  }

  // Test controls.

  override(command: string, answer: CommandOverride): void {
    this.overrides.set(command, answer);
  }

  restore(command: string): void {
    this.overrides.delete(command);
  }

  // The next `times` calls of the command fail with `error`, whatever their arguments.
  failNext(command: string, error: string, times = 1): void {
    this.failures.set(command, { error, remaining: times });
  }

  failAlways(command: string, error: string): void {
    this.failNext(command, error, Number.POSITIVE_INFINITY);
  }

  clearFailure(command: string): void {
    this.failures.delete(command);
  }

  // A native event, delivered to every listener of this page.
  injectEvent(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  // A message on a channel the page created; false once the page has closed it.
  sendOnChannel(id: number, message: unknown): boolean {
    const deliver = this.channels.get(id);
    deliver?.(message);
    return deliver !== undefined;
  }

  // The system hands files over: they wait for take_pending_open, and "open-pending" tells the page.
  handOverFiles(paths: readonly string[]): void {
    this.core.pendingOpen.push(...paths);
    this.injectEvent('open-pending', null);
  }
}

// Serves the page from memory instead of the program.
export function installFakeBridge(options: FakeCoreOptions = {}): FakeBridge {
  const bridge = new FakeBridge(options);
  installTransport(bridge);
  return bridge;
}
