import { getTransport } from './transport';

// Listens to an event from the native side or from either window; answers the unlisten function.
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  return getTransport().listen(event, (payload) => handler(payload as T));
}

// Sends an event to every window, this one included.
export function emit(event: string, payload: unknown = null): Promise<void> {
  return getTransport().emit(event, payload);
}

// Sends an event to the window with the given label ("main" or "agent").
export function emitTo(target: string, event: string, payload: unknown = null): Promise<void> {
  return getTransport().emit(event, payload, target);
}
