import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Unpacks a published npm package into a temporary folder; null when the registry cannot be
// reached (the caller skips with a notice). `release` removes the folder.
export function unpackNpmPackage(spec: string): { root: string; release(): void } | null {
  const dir = mkdtempSync(join(tmpdir(), 'tiru-npm-'));
  const release = () => rmSync(dir, { recursive: true, force: true });
  try {
    execFileSync('npm', ['pack', spec, '--pack-destination', dir, '--silent'], { stdio: ['ignore', 'pipe', 'pipe'], timeout: 120_000 });
    const archive = readdirSync(dir).find((name) => name.endsWith('.tgz'));
    if (!archive) throw new Error('npm pack wrote no archive');
    execFileSync('tar', ['-xzf', join(dir, archive), '-C', dir]);
    return { root: join(dir, 'package'), release };
  } catch (error) {
    release();
    console.warn(`skipped: ${spec} could not be fetched (${error instanceof Error ? error.message.split('\n')[0] : error})`);
    return null;
  }
}
