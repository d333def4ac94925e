import { getTransport, type InvokeArgs } from './transport';

// Calls a native command: resolves with its JSON value (an ArrayBuffer for raw replies),
// rejects with its error text.
export function invoke<T>(command: string, args: InvokeArgs = {}): Promise<T> {
  return getTransport().invoke(command, args) as Promise<T>;
}
