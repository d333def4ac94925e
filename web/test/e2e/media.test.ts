import { execFileSync } from 'node:child_process';
import { request } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { mediaBase } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;
let base: string;

// Small media files made at test time with GStreamer (gst-launch-1.0 from Debian).
function makeMedia(dir: string): { webm: string; mp3: string } {
  const webm = join(dir, 'clip.webm');
  const mp3 = join(dir, 'tone.mp3');
  execFileSync('gst-launch-1.0', [
    '-q', 'videotestsrc', 'num-buffers=90', '!', 'video/x-raw,width=320,height=240,framerate=30/1', '!',
    'vp8enc', 'deadline=1', '!', 'webmmux', 'name=mux', '!', 'filesink', `location=${webm}`,
    'audiotestsrc', 'num-buffers=130', '!', 'audioconvert', '!', 'vorbisenc', '!', 'mux.',
  ]);
  execFileSync('gst-launch-1.0', [
    '-q', 'audiotestsrc', 'num-buffers=180', '!', 'audioconvert', '!', 'lamemp3enc', '!', 'filesink',
    `location=${mp3}`,
  ]);
  return { webm, mp3 };
}

beforeAll(async () => {
  program = await startProgram();
  base = await mediaBase(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

// Plays the file in a media element of the page, then seeks to the middle.
function playAndSeek(tag: 'video' | 'audio', url: string) {
  return program.driver.executeAsyncScript<{ duration: number; played: boolean; seekedTo: number; error?: string }>(
    `const [tag, url, done] = arguments;
     const media = document.createElement(tag);
     media.muted = true;
     media.src = url;
     document.body.appendChild(media);
     media.onerror = () => done({ error: 'media error ' + (media.error && media.error.code) });
     // An MP3 without a length header may learn its duration only once it plays.
     const knownDuration = () => new Promise((r) => {
       const check = () => { if (media.duration > 0 && Number.isFinite(media.duration)) r(media.duration); };
       check();
       media.addEventListener('durationchange', check);
     });
     media.addEventListener('loadedmetadata', async () => {
       await media.play();
       await new Promise((r) => media.addEventListener('timeupdate', r, { once: true }));
       const played = media.currentTime > 0;
       const duration = await knownDuration();
       media.pause();
       media.addEventListener('seeked', () => done({ duration, played, seekedTo: media.currentTime }), { once: true });
       media.currentTime = duration / 2;
     }, { once: true });`,
    tag,
    url,
  );
}

test('a generated WebM video and MP3 play from their media URLs and seek to the middle', async () => {
  const { webm, mp3 } = makeMedia(program.dirs.root);
  for (const [tag, file] of [['video', webm], ['audio', mp3]] as const) {
    const result = await playAndSeek(tag, base + encodeURIComponent(file));
    expect(result.error).toBeUndefined();
    expect(result.duration).toBeGreaterThan(1.5);
    expect(result.played).toBe(true);
    expect(Math.abs(result.seekedTo - result.duration / 2)).toBeLessThan(0.5);
  }
});

function status(url: string, method: string): Promise<number> {
  return new Promise((done, fail) => {
    const call = request(url, { method }, (response) => {
      response.resume();
      done(response.statusCode ?? 0);
    });
    call.once('error', fail);
    call.end();
  });
}

test('the media server answers only GET with the secret, within the scope', async () => {
  const { origin, pathname } = new URL(base);
  const file = join(program.dirs.root, 'plain.txt');
  execFileSync('sh', ['-c', `printf hello > '${file}'`]);
  const url = base + encodeURIComponent(file);
  await expect(status(url, 'GET')).resolves.toBe(200);
  await expect(status(`${origin}/${encodeURIComponent(file)}`, 'GET')).resolves.toBe(403);
  await expect(status(`${origin}/wrong-secret/${encodeURIComponent(file)}`, 'GET')).resolves.toBe(403);
  for (const method of ['POST', 'PUT', 'DELETE', 'HEAD']) await expect(status(url, method)).resolves.toBe(405);
  await expect(status(`${origin}${pathname}etc%2Fpasswd`, 'GET')).resolves.toBe(403);
});
