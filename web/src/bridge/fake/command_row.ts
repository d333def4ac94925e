import type { ArgSpec } from './command_args';
import type { FakeCore } from './fake_core';
import { CommandError } from './os_error';

export type ReplyForm = 'json' | 'null' | 'raw' | 'json_bytes';

// Typed access to the decoded arguments of one call.
export class Args {
  constructor(private readonly values: Record<string, unknown>) {}
  text(key: string): string {
    return this.values[key] as string;
  }
  texts(key: string): string[] {
    return this.values[key] as string[];
  }
  bytes(key: string): Uint8Array {
    return this.values[key] as Uint8Array;
  }
  optNumber(key: string): number | undefined {
    return this.values[key] as number | undefined;
  }
  flag(key: string): boolean {
    return this.values[key] as boolean;
  }
  value(key: string): unknown {
    return this.values[key];
  }
}

// Answers the command's value: JSON, bytes (raw or as a JSON array), or nothing for null replies.
export type Handler = (args: Args, core: FakeCore) => unknown;

export interface FakeCommandRow {
  name: string;
  args: ArgSpec[];
  reply: ReplyForm;
  // Absent while the fake has no stand-in: the call then fails as an unbuilt native row does.
  run?: Handler;
}

export function notAvailable(name: string): CommandError {
  return new CommandError(`command ${name} is not available yet`);
}
