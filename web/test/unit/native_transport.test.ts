import { describe, expect, test } from 'vitest';
import { createNativeTransport, type NativeIpc, type NativeMessage } from '../../src/bridge/native_transport.ts';

// The injected bridge of a window, answering each post from a script.
function fakeIpc(answer: (command: string, body: unknown, type: string) => Response) {
  let receiver: (messages: NativeMessage[]) => void = () => undefined;
  const posts: { command: string; body: unknown; type: string }[] = [];
  const ipc: NativeIpc = {
    label: 'main',
    mediaBase: 'http://127.0.0.1:4000/secret/',
    post: async (command, body, type) => {
      posts.push({ command, body, type });
      return answer(command, body, type);
    },
    setReceiver: (r) => (receiver = r),
  };
  return { ipc, posts, deliver: (messages: NativeMessage[]) => receiver(messages) };
}

const json = (value: unknown) =>
  new Response(JSON.stringify(value), { headers: { 'Content-Type': 'application/json' } });

describe('native transport', () => {
  test('JSON, raw and error replies', async () => {
    const { ipc, posts } = fakeIpc((command) => {
      if (command === 'raw') return new Response(new Uint8Array([1, 2, 3]), { headers: { 'Content-Type': 'application/octet-stream' } });
      if (command === 'fails') return new Response('Command fails not found', { status: 400 });
      return json({ ok: true });
    });
    const transport = createNativeTransport(ipc);

    await expect(transport.invoke('value', { path: '/a' })).resolves.toEqual({ ok: true });
    expect(posts[0]).toEqual({ command: 'value', body: '{"path":"/a"}', type: 'application/json' });

    const raw = await transport.invoke('raw', {});
    expect(raw).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(raw as ArrayBuffer)]).toEqual([1, 2, 3]);

    await expect(transport.invoke('fails', {})).rejects.toBe('Command fails not found');

    await transport.invoke('value', new Uint8Array([9]));
    expect(posts.at(-1)?.type).toBe('application/octet-stream');
  });

  test('Blob and File arguments go as their bytes', async () => {
    const { ipc, posts } = fakeIpc(() => json(null));
    const transport = createNativeTransport(ipc);
    const bodies: [Blob, number[]][] = [
      [new Blob([]), []],
      [new Blob([new Uint8Array([1, 2]), 'a']), [1, 2, 97]],
      [new File([new Uint8Array([255])], 'dropped.png', { type: 'image/png' }), [255]],
    ];
    for (const [blob, bytes] of bodies) {
      await transport.invoke('value', blob as unknown as Uint8Array);
      const post = posts.at(-1)!;
      expect(post.type).toBe('application/octet-stream');
      expect(post.body).toBeInstanceOf(Uint8Array);
      expect([...(post.body as Uint8Array)]).toEqual(bytes);
    }
  });

  test('byte arguments travel after the JSON, each named by its slice', async () => {
    const { ipc, posts } = fakeIpc(() => json(null));
    const transport = createNativeTransport(ipc);
    await transport.invoke('safe_write_binary_file', {
      path: '/a\u0000b',
      data: new Uint8Array([0, 1, 255]),
      expectedData: new Uint8Array([]),
      nested: { more: new Uint8Array([7]) },
    });
    const post = posts.at(-1)!;
    expect(post.type).toBe('application/x-tiru-parts');
    const body = post.body as Uint8Array;
    const end = body.indexOf(0);
    expect(JSON.parse(new TextDecoder().decode(body.subarray(0, end)))).toEqual({
      path: '/a\u0000b',
      data: { $bytes: [0, 3] },
      expectedData: { $bytes: [3, 0] },
      nested: { more: { $bytes: [3, 1] } },
    });
    expect([...body.subarray(end + 1)]).toEqual([0, 1, 255, 7]);

    await transport.invoke('value', { path: '/a', list: [1, 2] });
    expect(posts.at(-1)?.type).toBe('application/json');
  });

  test('events reach their listeners; channel messages reach their channel in order', async () => {
    const { ipc, deliver } = fakeIpc(() => json(null));
    const transport = createNativeTransport(ipc);
    const seen: unknown[] = [];
    const unlisten = transport.listen('open-pending', (p) => seen.push(['event', p]));
    transport.listen('open-pending', () => {
      throw new Error('a broken listener');
    });
    const channel = transport.createChannel((m) => seen.push(['channel', m]));

    deliver([
      { event: 'open-pending', payload: null },
      { channel: channel.id, message: 1 },
      { channel: channel.id + 1, message: 'another page' },
      { event: 'menu', payload: 'open' },
      { channel: channel.id, message: 2 },
    ]);
    expect(seen).toEqual([['event', null], ['channel', 1], ['channel', 2]]);

    unlisten();
    channel.close();
    deliver([{ event: 'open-pending', payload: null }, { channel: channel.id, message: 3 }]);
    expect(seen).toHaveLength(3);
  });

  test('emits go through the event plugin; media files get the loopback URL', async () => {
    const { ipc, posts } = fakeIpc(() => json(null));
    const transport = createNativeTransport(ipc);
    await transport.emit('ping', { n: 1 });
    await transport.emit('ping', 2, 'agent');
    expect(posts.map((p) => [p.command, JSON.parse(p.body as string)])).toEqual([
      ['plugin:event|emit', { event: 'ping', payload: { n: 1 } }],
      ['plugin:event|emit_to', { target: 'agent', event: 'ping', payload: 2 }],
    ]);
    expect(transport.assetUrl?.('/a b/c.webm', 'media')).toBe('http://127.0.0.1:4000/secret/%2Fa%20b%2Fc.webm');
    expect(transport.assetUrl?.('/a b/c.png', 'file')).toBe('asset://localhost/%2Fa%20b%2Fc.png');
  });
});
