// The seam between the page and the native side. The program installs the real
// transport; browser tests install the fake one.

export type InvokeArgs = Record<string, unknown> | Uint8Array;

// A local file's URL for the page: 'file' through the asset scheme, 'media' for audio and
// video elements, which the system web view cannot load from a custom scheme.
export type AssetKind = 'file' | 'media';

export interface ChannelHandle {
  readonly id: number;
  close(): void;
}

export interface Transport {
  // Resolves with the JSON value (or an ArrayBuffer for raw replies); rejects with the error string.
  invoke(command: string, args: InvokeArgs): Promise<unknown>;
  // Native events and the events the two windows send each other; answers the unlisten function.
  listen(event: string, handler: (payload: unknown) => void): () => void;
  // Sends an event to every window, or to the window with the given label.
  emit(event: string, payload: unknown, target?: string): Promise<void>;
  // A progress channel: its id travels as a command argument; messages arrive in order.
  createChannel(onMessage: (message: unknown) => void): ChannelHandle;
  // Where local files are served from; without it they get the asset scheme's URL.
  assetUrl?(path: string, kind: AssetKind): string;
}

let current: Transport | null = null;

export function installTransport(transport: Transport): void {
  current = transport;
}

export function getTransport(): Transport {
  if (!current) throw new Error('no bridge transport installed');
  return current;
}
