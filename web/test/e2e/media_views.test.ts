// The video and audio views in the real program, on files ffmpeg makes at test time: each
// one is shown, plays and seeks through WebKit's GStreamer; tags and covers come from the core.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

const ffmpeg = (...args: string[]) => execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
const VIDEO_IN = ['-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=25:duration=2', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=2'];
const AUDIO_IN = ['-f', 'lavfi', '-i', 'sine=frequency=440:duration=2'];

// name, ffmpeg arguments after the inputs.
const FILES: Array<[string, 'video' | 'audio', string[]]> = [
  ['h264.mp4', 'video', ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac']],
  ['h264.mov', 'video', ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-an']],
  ['hevc.mov', 'video', ['-c:v', 'libx265', '-pix_fmt', 'yuv420p', '-tag:v', 'hvc1', '-an']],
  ['h264.m4v', 'video', ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac']],
  ['vp9.webm', 'video', ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-c:a', 'libopus']],
  ['tone.wav', 'audio', []],
  ['tone.mp3', 'audio', ['-c:a', 'libmp3lame']],
  ['aac.m4a', 'audio', ['-c:a', 'aac']],
  ['alac.m4a', 'audio', ['-c:a', 'alac']],
  ['adts.aac', 'audio', ['-c:a', 'aac']],
  ['tone.flac', 'audio', ['-c:a', 'flac']],
  ['vorbis.ogg', 'audio', ['-c:a', 'libvorbis']],
  ['opus.ogg', 'audio', ['-c:a', 'libopus']],
  ['tone.opus', 'audio', ['-c:a', 'libopus', '-f', 'ogg']],
  ['tone.oga', 'audio', ['-c:a', 'libvorbis', '-f', 'ogg']],
];

function make(name: string, kind: 'video' | 'audio', args: string[]): string {
  const path = join(program.dirs.home, name);
  ffmpeg(...(kind === 'video' ? VIDEO_IN : AUDIO_IN), ...(kind === 'video' && args.includes('-an') ? ['-map', '0:v'] : []), ...args, path);
  return path;
}

interface Playback {
  error?: string;
  duration?: number;
  played?: boolean;
  seekedTo?: number;
}

// Plays the view's own player muted, then (with `seek`) seeks to the middle.
async function playAndSeek(selector: string, seek = true): Promise<Playback> {
  return program.driver.executeAsyncScript<Playback>(
    `const [selector, seek, done] = arguments;
     const media = document.querySelector(selector);
     const fail = () => done({ error: 'media error ' + (media.error && media.error.code) });
     if (media.error) return fail();
     media.onerror = fail;
     media.muted = true;
     const started = () => new Promise((r) => media.readyState >= 1 ? r() : media.addEventListener('loadedmetadata', r, { once: true }));
     // An Ogg or MP3 stream without a stated length may learn its duration only once it plays.
     const knownDuration = () => new Promise((r) => {
       const check = () => { if (media.duration > 0 && Number.isFinite(media.duration)) r(media.duration); };
       check();
       media.addEventListener('durationchange', check);
     });
     started().then(async () => {
       await media.play();
       await new Promise((r) => media.addEventListener('timeupdate', r, { once: true }));
       const played = media.currentTime > 0;
       if (!seek) return done({ played });
       const duration = await knownDuration();
       media.pause();
       media.addEventListener('seeked', () => done({ duration, played, seekedTo: media.currentTime }), { once: true });
       media.currentTime = duration / 2;
     }, (e) => done({ error: String(e) }));`,
    selector,
    seek,
  );
}

async function show(path: string, selector: string): Promise<void> {
  await expect(program.launchAgain([path])).resolves.toBe(0);
  await program.driver.wait(
    async () => program.driver.executeScript<boolean>(`return [...document.querySelectorAll(arguments[0])].some((m) => decodeURIComponent(m.src).includes(arguments[1]));`, selector, path),
    20_000,
    `${path} was not shown`,
  );
}

test.each(FILES)('%s (%s) is shown, plays and seeks', async (name, kind, args) => {
  const path = make(name, kind, args);
  const selector = kind === 'video' ? 'video.tiru-video' : 'audio.tiru-audio-player';
  await show(path, selector);
  const result = await playAndSeek(selector);
  expect(result.error).toBeUndefined();
  expect(result.played).toBe(true);
  // Audio decoded by the system needs no decoding of our own.
  if (kind === 'audio') expect(await program.driver.findElement(By.css('[data-audio-fallback]')).getAttribute('data-audio-fallback')).toBe('idle');
  expect(result.duration).toBeGreaterThan(1.5);
  expect(Math.abs(result.seekedTo! - result.duration! / 2)).toBeLessThan(0.5);
});

test('a FLAC without tags shows its name after a note; an MP3 shows its cover', async () => {
  const flac = make('untagged.flac', 'audio', ['-c:a', 'flac', '-map_metadata', '-1']);
  await show(flac, 'audio.tiru-audio-player');
  await program.driver.wait(async () => (await program.driver.findElement(By.css('.tiru-audio-title')).getText()) === '♪ untagged.flac', 10_000);

  const cover = join(program.dirs.home, 'cover.png');
  ffmpeg('-f', 'lavfi', '-i', 'color=c=red:size=64x64', '-frames:v', '1', cover);
  const mp3 = join(program.dirs.home, 'covered.mp3');
  ffmpeg(...AUDIO_IN, '-i', cover, '-map', '0:a', '-map', '1:v', '-c:a', 'libmp3lame', '-c:v', 'png', '-id3v2_version', '3', '-metadata', 'title=Covered', '-metadata:s:v', 'comment=Cover (front)', mp3);
  await show(mp3, 'audio.tiru-audio-player');
  const image = await program.driver.wait(until.elementLocated(By.css('img.tiru-audio-cover')), 10_000, 'no cover');
  await program.driver.wait(async () => (await program.driver.executeScript<number>('return arguments[0].naturalWidth;', image)) === 64, 10_000);
  expect(await program.driver.findElement(By.css('.tiru-audio-title')).getText()).toBe('Covered');
});

// The view's player ends in an error (the view reports "video-decode-failed" or "audio-decode-failed").
async function playerError(selector: string): Promise<number | null> {
  return program.driver.executeAsyncScript<number | null>(
    `const [selector, done] = arguments;
     const media = document.querySelector(selector);
     if (media.error) return done(media.error.code);
     media.addEventListener('error', () => done(media.error && media.error.code), { once: true });
     media.addEventListener('loadedmetadata', () => done(null), { once: true });`,
    selector,
  );
}

test('an MP4 without its index and an empty MP3 fail in their players, and the next file still plays', async () => {
  const whole = make('whole.mp4', 'video', ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac']);
  const bytes = readFileSync(whole);
  // Without faststart the index (moov) is written last: cut it off.
  const moov = bytes.lastIndexOf(Buffer.from('moov')) - 4;
  const noIndex = join(program.dirs.home, 'no-index.mp4');
  writeFileSync(noIndex, bytes.subarray(0, moov));
  await show(noIndex, 'video.tiru-video');
  expect(await playerError('video.tiru-video')).not.toBeNull();

  const empty = join(program.dirs.home, 'empty.mp3');
  writeFileSync(empty, new Uint8Array(0));
  await show(empty, 'audio.tiru-audio-player');
  expect(await playerError('audio.tiru-audio-player')).not.toBeNull();

  const next = make('next.wav', 'audio', []);
  await show(next, 'audio.tiru-audio-player');
  expect((await playAndSeek('audio.tiru-audio-player')).played).toBe(true);
});

const alsaSounds = '/usr/share/sounds/alsa';
const themeSounds = '/usr/share/sounds/freedesktop/stereo';

test('the freedesktop sound theme and the alsa-utils sounds play', { timeout: 300_000 }, async () => {
  const files = [alsaSounds, themeSounds]
    .filter(existsSync)
    .flatMap((folder) => readdirSync(folder).filter((name) => /\.(wav|oga)$/.test(name)).map((name) => join(folder, name)));
  for (const file of files) {
    await show(file, 'audio.tiru-audio-player');
    const result = await playAndSeek('audio.tiru-audio-player', false);
    expect([file, result.error, result.played]).toEqual([file, undefined, true]);
  }
});
