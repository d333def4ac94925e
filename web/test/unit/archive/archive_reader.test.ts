import { gzipSync } from 'fflate';
import JSZip from 'jszip';
import { describe, expect, test } from 'vitest';
import { ARCHIVE_TOO_LARGE, MEMBER_TOO_LARGE } from '../../../src/workers/archive/archive_limits';
import { openArchive, type OpenedArchive } from '../../../src/workers/archive/archive_reader';
import { ENCRYPTED, inflateMember, loadZip } from '../../../src/workers/archive/zip_members';
import { deflatedZeroMebibytes, gzipAround, toolOutput, withScratch } from '../../support/archive_files';
import { rawZip } from '../../support/zip_files';

const text = (value: string) => new TextEncoder().encode(value);
const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const files = (archive: OpenedArchive) => archive.entries.filter((entry) => !entry.dir).map((entry) => entry.path).sort();
const folders = (archive: OpenedArchive) => archive.entries.filter((entry) => entry.dir).map((entry) => entry.path).sort();

const longPath = `deep/${'n'.repeat(120)}/notes.txt`;

interface TarCase {
  name: string;
  files: Record<string, string>;
  tar: string[];
  // Compressed afterwards with gzip, under this file name.
  gzipAs?: string;
  format: string;
  files_: string[];
  folders: string[];
}

const tarCases: TarCase[] = [
  { name: 'plain ustar', files: { 'a.txt': 'A' }, tar: ['--format=ustar', '-cf', 'out', 'a.txt'], format: 'tar', files_: ['a.txt'], folders: [] },
  {
    name: './docs/ entries lose the leading ./',
    files: { 'docs/readme.md': '# hi' },
    tar: ['--format=gnu', '-cf', 'out', './docs'],
    format: 'tar',
    files_: ['docs/readme.md'],
    folders: ['docs'],
  },
  { name: 'GNU long name', files: { [longPath]: 'long' }, tar: ['--format=gnu', '--no-recursion', '-cf', 'out', longPath], format: 'tar', files_: [longPath], folders: [] },
  { name: 'pax headers are skipped', files: { 'p.txt': 'P' }, tar: ['--format=pax', '-cf', 'out', 'p.txt'], format: 'tar', files_: ['p.txt'], folders: [] },
  { name: 'a .tgz opens as TAR', files: { 'x/y.txt': 'Y' }, tar: ['--format=ustar', '-cf', 'out', 'x'], gzipAs: 'bundle.tgz', format: 'tar', files_: ['x/y.txt'], folders: ['x'] },
  // v7 headers carry no "ustar" mark: only the name tells.
  { name: 'an unmarked TAR named .tar.gz', files: { 'v.txt': 'V' }, tar: ['--format=v7', '-cf', 'out', 'v.txt'], gzipAs: 'old.tar.gz', format: 'tar', files_: ['v.txt'], folders: [] },
  { name: 'a marked TAR inside a plain .gz', files: { 'm.txt': 'M' }, tar: ['--format=ustar', '-cf', 'out', 'm.txt'], gzipAs: 'odd.gz', format: 'tar', files_: ['m.txt'], folders: [] },
];

describe('TAR archives written by tar', () => {
  test.each(tarCases)('$name', async (spec) => {
    const bytes = withScratch(spec.files, (dir) => toolOutput(dir, 'out', 'tar', spec.tar));
    const archive = await openArchive(spec.gzipAs ? gzipSync(bytes) : bytes, spec.gzipAs ?? 'files.tar');
    expect(archive.format).toBe(spec.format);
    expect(files(archive)).toEqual(spec.files_);
    expect(folders(archive)).toEqual(spec.folders);
    const first = spec.files_[0]!;
    expect(decode(await archive.read(first))).toBe(Object.values(spec.files)[0]);
  });

  test('a TAR cut inside a member fails with a text instead of reading past the end', async () => {
    const bytes = withScratch({ 'big.txt': 'x'.repeat(5000) }, (dir) => toolOutput(dir, 'out', 'tar', ['--format=ustar', '-cf', 'out', 'big.txt']));
    await expect(openArchive(bytes.subarray(0, 2048), 'cut.tar')).rejects.toThrow(/ends inside a member/);
  });
});

describe('gzip of one file', () => {
  test('gzip writes it; it lists as one member named without .gz and previews its text', async () => {
    const bytes = withScratch({ 'changelog': 'version 1\n' }, (dir) => toolOutput(dir, 'changelog.gz', 'gzip', ['-k', 'changelog']));
    const archive = await openArchive(bytes, '/tmp/changelog.gz');
    expect(archive.format).toBe('gzip');
    expect(archive.entries).toEqual([{ path: 'changelog', name: 'changelog', size: 10, dir: false }]);
    expect(decode(await archive.read('changelog'))).toBe('version 1\n');
  });

  test('a packed file without the .gz ending is called "file"', async () => {
    const archive = await openArchive(gzipSync(text('x')), 'blob');
    expect(archive.entries.map((entry) => entry.path)).toEqual(['file']);
  });
});

describe('ZIP archives', () => {
  test('JSZip output: directory-less paths, sizes and members', async () => {
    const zip = new JSZip();
    zip.file('a/b/c.txt', 'hello');
    zip.file('Pic.PNG', new Uint8Array(2000));
    const archive = await openArchive(await zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' }), 'x.zip');
    expect(archive.format).toBe('zip');
    expect(files(archive)).toEqual(['Pic.PNG', 'a/b/c.txt']);
    expect(archive.entries.find((entry) => entry.path === 'Pic.PNG')?.size).toBe(2000);
    expect(decode(await archive.read('a/b/c.txt'))).toBe('hello');
  });

  test('a ZIP encrypted by zip -e fails with the password mark', async () => {
    const bytes = withScratch({ 'secret.txt': 'psst' }, (dir) => toolOutput(dir, 'out.zip', 'zip', ['-q', '-P', 'pw', 'out.zip', 'secret.txt']));
    await expect(openArchive(bytes, 'out.zip')).rejects.toThrow(ENCRYPTED);
  });

  test('a member not in the archive fails with its path', async () => {
    const zip = new JSZip().file('a.txt', 'A');
    const archive = await openArchive(await zip.generateAsync({ type: 'uint8array' }), 'x.zip');
    await expect(archive.read('b.txt')).rejects.toThrow('b.txt');
  });

  test('bytes that are no archive at all fail with the reader\'s text', async () => {
    await expect(openArchive(text('just some words, no archive'), 'x.zip')).rejects.toThrow(/zip/i);
  });
});

// The caps scaled down (8 MiB in all, 512 KiB per member) so that the cases stay quick; the
// reading is the same.
const scaled = { archive: 8 * 1024 * 1024, member: 512 * 1024 };

// Each case inflates megabytes of zeros: quick alone, slower on a busy machine.
describe('bombs stop at their caps', { timeout: 30_000 }, () => {
  test('a ZIP member that declares 1 KB and inflates to 2 GB stops at the member cap', async () => {
    const bomb = rawZip([{ name: 'bomb.txt', data: deflatedZeroMebibytes(2048), method: 8, declaredSize: 1024 }]);
    const archive = await openArchive(bomb, 'bomb.zip', { limits: scaled });
    expect(archive.entries[0]?.size).toBe(1024);
    await expect(archive.read('bomb.txt')).rejects.toThrow(MEMBER_TOO_LARGE);
  });

  test('a gzip inflating to 1 GB stops at the archive cap, as a single file and as a TAR', async () => {
    const bomb = gzipAround(deflatedZeroMebibytes(1024));
    await expect(openArchive(bomb, 'bomb.gz', { limits: scaled })).rejects.toThrow(ARCHIVE_TOO_LARGE);
    await expect(openArchive(bomb, 'bomb.tgz', { limits: scaled })).rejects.toThrow(ARCHIVE_TOO_LARGE);
  });

  test('a single packed file above the member cap lists with its size but does not preview', async () => {
    const archive = await openArchive(gzipAround(deflatedZeroMebibytes(1)), 'big.log.gz', { limits: { archive: scaled.archive, member: 1000 } });
    expect(archive.entries[0]?.size).toBe(1024 * 1024);
    await expect(archive.read('big.log')).rejects.toThrow(MEMBER_TOO_LARGE);
  });

  test('a TAR member above the member cap does not preview', async () => {
    const bytes = withScratch({ 'big.bin': new Uint8Array(2000) }, (dir) => toolOutput(dir, 'out', 'tar', ['-cf', 'out', 'big.bin']));
    const archive = await openArchive(bytes, 'x.tar', { limits: { archive: scaled.archive, member: 1000 } });
    await expect(archive.read('big.bin')).rejects.toThrow(MEMBER_TOO_LARGE);
  });

  test('an archive above the cap is refused before it is read', async () => {
    await expect(openArchive(new Uint8Array(11), 'x.zip', { limits: { archive: 10, member: 10 } })).rejects.toThrow(ARCHIVE_TOO_LARGE);
  });

  test('a ZIP bomb is stopped long before its output reaches the cap, and an honest member is read whole', async () => {
    const MIB = 1024 * 1024;
    const zip = await loadZip(rawZip([
      { name: 'bomb.txt', data: deflatedZeroMebibytes(2048), method: 8, declaredSize: 1024 },
      { name: 'fits.txt', data: deflatedZeroMebibytes(6), method: 8, declaredSize: 6 * MIB },
    ]));
    // The shared budget records what was inflated before the stop.
    const budget = { left: 1024 * MIB };
    await expect(inflateMember(zip.file('bomb.txt')!, 64 * MIB, 'cap', budget)).rejects.toThrow('cap');
    expect(1024 * MIB - budget.left).toBeLessThan(16 * MIB);
    expect((await inflateMember(zip.file('fits.txt')!, 64 * MIB, 'cap')).length).toBe(6 * MIB);
  });

  test('the member cap holds whatever the member declares, at its real size', async () => {
    const bomb = rawZip([{ name: 'bomb.txt', data: deflatedZeroMebibytes(80), method: 8, declaredSize: 1024 }]);
    const archive = await openArchive(bomb, 'bomb.zip');
    await expect(archive.read('bomb.txt')).rejects.toThrow(MEMBER_TOO_LARGE);
  });
});
