// What a test script playing the user's agent does with the data folder.
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { RunningProgram } from './program.ts';

export function agentDataFolder(program: () => RunningProgram) {
  const path = (name: string) => join(program().dirs.tiruHome, name);
  return {
    path,
    read: (name: string) => (existsSync(path(name)) ? readFileSync(path(name), 'utf8') : null),
    // The agent publishes whole files, as the guide asks.
    write(name: string, text: string): void {
      writeFileSync(`${path(name)}.part`, text);
      renameSync(`${path(name)}.part`, path(name));
    },
  };
}

export async function waitFor<T>(what: string, probe: () => T | null | undefined | false | Promise<T | null | undefined | false>, ms = 15_000): Promise<T> {
  const until = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== null && value !== undefined && value !== false) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
