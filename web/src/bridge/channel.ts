import { getTransport, type ChannelHandle } from './transport';

// A progress channel: pass `id` as the command's channel argument; messages arrive in order.
export class Channel<T = unknown> {
  private readonly handle: ChannelHandle;

  constructor(onMessage: (message: T) => void) {
    this.handle = getTransport().createChannel((message) => onMessage(message as T));
  }

  get id(): number {
    return this.handle.id;
  }

  close(): void {
    this.handle.close();
  }
}
