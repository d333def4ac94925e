import { DebugLog } from '../../debug/debug_log';

// Makes the videos of a drawn deck playable in place: a play button over each, paused when
// out of sight or while the slides are edited, and everything undone on release.

export interface VideoPlayback {
  setEditing(editing: boolean): void;
  release(): void;
}

export interface VideoLabels {
  play: string;
  failed: string;
}

const TIME_LOG_SECONDS = 2;

interface Frame extends VideoPlayback {
  video: HTMLVideoElement;
}

function attachOne(video: HTMLVideoElement, box: HTMLElement, number: number, labels: VideoLabels): Frame {
  const boxStyle = box.getAttribute('style');
  const boxEditable = box.getAttribute('contenteditable');
  box.style.width = `${video.width}px`;
  box.style.height = `${video.height}px`;
  box.setAttribute('contenteditable', 'false');
  box.setAttribute('data-reading-copy-ignore', '');
  box.setAttribute('data-pptx-video-frame', String(number));
  video.playsInline = true;
  video.preload = 'metadata';
  video.controls = true;
  video.style.pointerEvents = 'auto';
  video.style.zIndex = '1';
  const poster = Array.from(box.children).find((child): child is HTMLImageElement => child instanceof HTMLImageElement);
  if (poster?.src) video.poster = poster.src;

  const button = box.ownerDocument.createElement('button');
  button.type = 'button';
  button.setAttribute('data-pptx-video-play', '');
  button.textContent = `▶ ${labels.play}`;
  Object.assign(button.style, { position: 'absolute', left: '50%', top: '50%', transform: 'translate(-50%, -50%)', zIndex: '2' });
  box.append(button);

  let editing = false;
  let failed = false;
  let loggedTime = -Infinity;
  const show = () => {
    button.hidden = editing || !video.paused;
    button.disabled = editing || failed;
  };
  const record = (state: 'playing' | 'paused' | 'error') => {
    if (box.getAttribute('data-pptx-video-state') !== state) DebugLog('pptx video', number, state);
    box.setAttribute('data-pptx-video-state', state);
    show();
  };
  const onError = () => {
    failed = true;
    button.textContent = labels.failed;
    record('error');
  };
  const checkError = () => {
    if (video.error) onError();
  };
  const onPlaying = () => record('playing');
  const onPause = () => record(failed ? 'error' : 'paused');
  const onTime = () => {
    box.setAttribute('data-pptx-video-time', video.currentTime.toFixed(1));
    if (Math.abs(video.currentTime - loggedTime) >= TIME_LOG_SECONDS) {
      loggedTime = video.currentTime;
      DebugLog('pptx video', number, 'time', video.currentTime.toFixed(1));
    }
  };
  const onClick = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    if (!editing && !failed) void video.play().catch(checkError);
  };
  const listeners: Array<[string, EventListener]> = [
    ['error', onError],
    ['playing', onPlaying],
    ['pause', onPause],
    ['timeupdate', onTime],
  ];
  for (const [type, listener] of listeners) video.addEventListener(type, listener);
  // A source that already failed before the listener was there.
  checkError();
  button.addEventListener('click', onClick);
  show();

  function setEditing(next: boolean): void {
    editing = next;
    if (editing) video.pause();
    video.controls = !editing;
    video.style.pointerEvents = editing ? 'none' : 'auto';
    show();
  }

  function release(): void {
    for (const [type, listener] of listeners) video.removeEventListener(type, listener);
    button.removeEventListener('click', onClick);
    button.remove();
    const source = video.currentSrc || video.src;
    video.pause();
    video.removeAttribute('src');
    video.load();
    if (source.startsWith('blob:')) URL.revokeObjectURL(source);
    if (boxStyle === null) box.removeAttribute('style');
    else box.setAttribute('style', boxStyle);
    if (boxEditable === null) box.removeAttribute('contenteditable');
    else box.setAttribute('contenteditable', boxEditable);
  }

  return { video, setEditing, release };
}

export function attachVideoPlayback(host: HTMLElement, labels: VideoLabels): VideoPlayback {
  const videos = Array.from(host.querySelectorAll('video')).filter((video) => !video.closest('[data-pptx-reflection-layer]') && video.parentElement);
  const frames = videos.map((video, index) => attachOne(video, video.parentElement!, index + 1, labels));
  const observer =
    typeof IntersectionObserver === 'undefined'
      ? null
      : new IntersectionObserver((entries) => {
          for (const entry of entries) if (!entry.isIntersecting) (entry.target as HTMLVideoElement).pause();
        });
  for (const frame of frames) observer?.observe(frame.video);
  const onVisibility = () => {
    if (host.ownerDocument.visibilityState === 'hidden') for (const frame of frames) frame.video.pause();
  };
  host.ownerDocument.addEventListener('visibilitychange', onVisibility);
  return {
    setEditing: (editing) => frames.forEach((frame) => frame.setEditing(editing)),
    release() {
      observer?.disconnect();
      host.ownerDocument.removeEventListener('visibilitychange', onVisibility);
      for (const frame of frames) frame.release();
    },
  };
}
