import { errorText } from './command_error';
import type { AssetKind, ChannelHandle, InvokeArgs, Transport } from './transport';

// One message that the native side hands to the page: an event or a channel message.
export type NativeMessage = { event: string; payload: unknown } | { channel: number; message: unknown };

// What the program injects into the top frame of its windows at document start.
export interface NativeIpc {
  readonly label: string;
  readonly mediaBase: string;
  post(command: string, body: BodyInit, contentType: string): Promise<Response>;
  setReceiver(receiver: (messages: NativeMessage[]) => void): void;
}

declare global {
  interface Window {
    __TIRU_IPC__?: NativeIpc;
  }
}

// The program's bridge, when the page runs inside the program.
export function nativeIpc(): NativeIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__TIRU_IPC__;
}

export function assetSchemeUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

const octetStream = 'application/octet-stream';

// Channel ids are random so that messages meant for an earlier page never reach a later one.
function newChannelId(taken: Map<number, unknown>): number {
  const ids = new Uint32Array(1);
  do crypto.getRandomValues(ids);
  while (ids[0] === 0 || taken.has(ids[0]!));
  return ids[0]!;
}

type CallBody = { body: string | Uint8Array<ArrayBuffer>; contentType: string };

// Byte arguments travel beside the JSON, not inside it as arrays of numbers: the JSON text, one NUL
// byte (JSON text never holds a raw one), then the bytes, each argument written as
// {"$bytes": [offset, length]} within them.
export function partedBody(args: Record<string, unknown>): Uint8Array<ArrayBuffer> | null {
  const parts: Uint8Array[] = [];
  let offset = 0;
  const json = JSON.stringify(args, (_key, value: unknown) => {
    if (!(value instanceof Uint8Array)) return value;
    parts.push(value);
    offset += value.byteLength;
    return { $bytes: [offset - value.byteLength, value.byteLength] };
  });
  if (parts.length === 0) return null;
  const head = new TextEncoder().encode(json);
  const body = new Uint8Array(head.byteLength + 1 + offset);
  body.set(head);
  let at = head.byteLength + 1;
  for (const part of parts) {
    body.set(part, at);
    at += part.byteLength;
  }
  return body;
}

// Bytes go as a raw body; a Blob or File (a dropped or pasted picture) is read into bytes first, since
// the program reads only text and byte bodies.
async function bodyOf(args: InvokeArgs | Blob): Promise<CallBody> {
  if (args instanceof Blob) return { body: new Uint8Array(await args.arrayBuffer()), contentType: octetStream };
  if (args instanceof Uint8Array) return { body: args as Uint8Array<ArrayBuffer>, contentType: octetStream };
  const parted = partedBody(args);
  if (parted) return { body: parted, contentType: 'application/x-tiru-parts' };
  return { body: JSON.stringify(args), contentType: 'application/json' };
}

// Commands go out as POST requests to the program's own origin; events and channel
// messages come back in batches through the receiver, in the order they were sent.
export function createNativeTransport(ipc: NativeIpc): Transport {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const channels = new Map<number, (message: unknown) => void>();

  const deliver = (handler: (value: unknown) => void, value: unknown) => {
    try {
      handler(value);
    } catch (error) {
      console.error(error); // one failing listener must not stop the others
    }
  };
  ipc.setReceiver((messages) => {
    for (const message of messages) {
      if ('event' in message) {
        for (const handler of [...(listeners.get(message.event) ?? [])]) deliver(handler, message.payload);
      } else {
        const handler = channels.get(message.channel);
        if (handler) deliver(handler, message.message);
      }
    }
  });

  const invoke = async (command: string, args: InvokeArgs): Promise<unknown> => {
    let response: Response;
    try {
      const { body, contentType } = await bodyOf(args);
      response = await ipc.post(command, body, contentType);
    } catch (error) {
      throw errorText(error);
    }
    if (!response.ok) throw await response.text();
    if (response.headers.get('Content-Type')?.startsWith(octetStream)) return response.arrayBuffer();
    return response.json();
  };

  return {
    invoke,
    listen(event, handler) {
      const handlers = listeners.get(event) ?? new Set();
      handlers.add(handler);
      listeners.set(event, handlers);
      return () => void handlers.delete(handler);
    },
    async emit(event, payload, target) {
      if (target === undefined) await invoke('plugin:event|emit', { event, payload });
      else await invoke('plugin:event|emit_to', { target, event, payload });
    },
    createChannel(onMessage): ChannelHandle {
      const id = newChannelId(channels);
      channels.set(id, onMessage);
      return { id, close: () => void channels.delete(id) };
    },
    assetUrl(path: string, kind: AssetKind) {
      return kind === 'media' ? ipc.mediaBase + encodeURIComponent(path) : assetSchemeUrl(path);
    },
  };
}
