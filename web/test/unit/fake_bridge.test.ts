import { unzipSync, zipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { debugLogText } from '../../src/bridge/fake/data_folder';
import { FakeBridge, installFakeBridge } from '../../src/bridge/fake/fake_bridge';
import { getTransport } from '../../src/bridge/transport';
import { createDebugLog } from '../../src/debug/debug_log';

const rejection = (promise: Promise<unknown>) => promise.then(() => 'resolved', (error: unknown) => error);

describe('fake bridge', () => {
  test('answers raw replies as an ArrayBuffer and JSON replies as copies', async () => {
    const bridge = new FakeBridge();
    bridge.core.fs.makeDirs('/docs');
    bridge.core.fs.writeFile('/docs/a.bin', Uint8Array.from([1, 2]));
    const raw = await bridge.invoke('read_file_bytes', { path: '/docs/a.bin' });
    expect(raw).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(raw as ArrayBuffer)]).toEqual([1, 2]);
    expect(await bridge.invoke('read_binary_file', { path: '/docs/a.bin' })).toEqual([1, 2]);
    expect(bridge.calls.map((call) => call.command)).toEqual(['read_file_bytes', 'read_binary_file']);
  });

  test('unknown and unbuilt commands fail as the native table does', async () => {
    const bridge = new FakeBridge();
    expect(await rejection(bridge.invoke('no_such_command', {}))).toBe('Command no_such_command not found');
    expect(await rejection(bridge.invoke('read_pptx_font_pack', {}))).toBe('command read_pptx_font_pack is not available yet');
    expect(await rejection(bridge.invoke('read_text_file', Uint8Array.from([1])))).toBe(
      'invalid args `path` for command `read_text_file`: command read_text_file expected a value for key path but the IPC call used a bytes payload',
    );
  });

  test('the Office index is the package with its pictures emptied, every part stored', async () => {
    const bridge = new FakeBridge();
    bridge.core.fs.makeDirs('/docs');
    const document = new TextEncoder().encode('<w:document/>'.repeat(20));
    bridge.core.fs.writeFile('/docs/a.docx', zipSync({ 'word/document.xml': document, 'word/media/p.png': new Uint8Array(500).fill(7), 'word/': {} }));
    const skeleton = new Uint8Array((await bridge.invoke('read_office_index', { path: '/docs/a.docx' })) as ArrayBuffer);
    expect(Object.entries(unzipSync(skeleton)).map(([name, bytes]) => [name, bytes.length])).toEqual([
      ['word/document.xml', document.length],
      ['word/media/p.png', 0],
    ]);
    expect(skeleton.length).toBeGreaterThan(document.length); // stored, not deflated
  });

  test('injected failures hit the next calls of one command, then the real answer returns', async () => {
    const bridge = new FakeBridge();
    bridge.failNext('is_directory', 'boom', 2);
    expect(await rejection(bridge.invoke('is_directory', { path: '/' }))).toBe('boom');
    expect(await rejection(bridge.invoke('is_directory', { path: '/' }))).toBe('boom');
    expect(await bridge.invoke('is_directory', { path: '/' })).toBe(true);
    bridge.failAlways('host_arch', 'down');
    expect(await rejection(bridge.invoke('host_arch', {}))).toBe('down');
    bridge.clearFailure('host_arch');
    expect(await bridge.invoke('host_arch', {})).toBe('x86_64');
  });

  test('scripted answers replace a command until restored', async () => {
    const bridge = new FakeBridge();
    bridge.override('save_dialog_native', (args) => `/chosen/${(args as { defaultName: string }).defaultName}`);
    expect(await bridge.invoke('save_dialog_native', { defaultName: 'a.md', dir: null })).toBe('/chosen/a.md');
    bridge.override('step_convert', () => {
      throw 'stepOutOfMemory';
    });
    expect(await rejection(bridge.invoke('step_convert', {}))).toBe('stepOutOfMemory');
    bridge.restore('save_dialog_native');
    expect(await bridge.invoke('save_dialog_native', { defaultName: 'a.md', dir: null })).toBeNull();
  });

  test('events and channels reach the page until it lets go', () => {
    const bridge = new FakeBridge();
    const menu: unknown[] = [];
    const unlisten = bridge.listen('menu', (payload) => menu.push(payload));
    bridge.injectEvent('menu', 'save');
    unlisten();
    bridge.injectEvent('menu', 'open');
    expect(menu).toEqual(['save']);

    const messages: unknown[] = [];
    const channel = bridge.createChannel((message) => messages.push(message));
    expect(bridge.sendOnChannel(channel.id, { kind: 'phase', phase: 'read', progress: null })).toBe(true);
    channel.close();
    expect(bridge.sendOnChannel(channel.id, { kind: 'phase', phase: 'mesh', progress: 0.5 })).toBe(false);
    expect(messages).toEqual([{ kind: 'phase', phase: 'read', progress: null }]);
  });

  test('handed-over files wait for take_pending_open', async () => {
    const bridge = new FakeBridge();
    let told = 0;
    bridge.listen('open-pending', () => told++);
    bridge.handOverFiles(['/a.md', '/b.pdf']);
    expect(told).toBe(1);
    expect(await bridge.invoke('take_pending_open', {})).toEqual(['/a.md', '/b.pdf']);
    expect(await bridge.invoke('take_pending_open', {})).toEqual([]);
  });

  test('closing the agent window tells every window', async () => {
    const bridge = new FakeBridge();
    const closed: unknown[] = [];
    bridge.listen('tiru-agent:closed', (payload) => closed.push(payload));
    await bridge.invoke('close_agent_window', {});
    await bridge.invoke('open_agent_window', {});
    await bridge.invoke('close_agent_window', {});
    expect(closed).toEqual([null]);
  });

  test('the debug log reaches its file through the installed bridge', async () => {
    const bridge = installFakeBridge();
    expect(getTransport()).toBe(bridge);
    const log = createDebugLog({
      write: (content) => getTransport().invoke('write_debug_log', { content }),
      now: () => new Date('2024-05-01T00:00:00.000Z'),
      setTimer: (run) => run(),
      clearTimer: () => undefined,
    });
    log('opened', { path: '/a.md' });
    await Promise.resolve();
    expect(debugLogText(bridge.core)).toBe('[2024-05-01T00:00:00.000Z] opened {"path":"/a.md"}\n');
  });
});
