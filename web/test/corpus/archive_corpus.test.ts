// Archives from Debian packages through the archive reader; each case is skipped when its
// package is not installed.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import { openArchive } from '../../src/workers/archive/archive_reader';

const CHANGELOG = '/usr/share/doc/coreutils/changelog.Debian.gz';
const JTREPORT = ['openjdk-17-jdk', 'openjdk-17-jdk-headless', 'openjdk-17-jre-headless']
  .map((name) => `/usr/share/doc/${name}/test-amd64/jtreport-hotspot.tar.gz`)
  .find((path) => existsSync(path));
const COMMONS_CLI = '/usr/share/java/commons-cli.jar';

const read = (path: string) => new Uint8Array(readFileSync(path));
const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

test.skipIf(!existsSync(CHANGELOG))("coreutils' Debian changelog previews as text", async () => {
  const archive = await openArchive(read(CHANGELOG), CHANGELOG);
  expect(archive.format).toBe('gzip');
  expect(archive.entries.map((entry) => entry.path)).toEqual(['changelog.Debian']);
  expect(decode(await archive.read('changelog.Debian'))).toMatch(/^coreutils \(/);
});

test.skipIf(!JTREPORT)('the OpenJDK test report lists and previews its HTML', async () => {
  const archive = await openArchive(read(JTREPORT!), JTREPORT!);
  expect(archive.format).toBe('tar');
  // tar's own listing, without the archive's root "./".
  const listed = execFileSync('tar', ['tzf', JTREPORT!]).toString().split('\n').filter((line) => line !== '' && line !== './');
  expect(archive.entries.length).toBe(listed.length);
  const page = archive.entries.find((entry) => !entry.dir && entry.name.endsWith('.html'));
  expect(decode(await archive.read(page!.path))).toMatch(/<html/i);
});

test.skipIf(!existsSync(COMMONS_CLI))('a JAR named .zip lists its classes', async () => {
  const archive = await openArchive(read(COMMONS_CLI), 'commons-cli.zip');
  expect(archive.format).toBe('zip');
  expect(archive.entries.some((entry) => entry.path === 'META-INF/MANIFEST.MF')).toBe(true);
  expect(archive.entries.some((entry) => entry.path.endsWith('.class'))).toBe(true);
});
