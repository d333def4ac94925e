import { useRef, useState } from 'react';
import { assetUrl } from '../../bridge/asset_url';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import { withRevision } from '../html/html_references';
import type { ViewProps } from '../view_contract';
import { isOggName } from './ogg_sniff';
import { useAudioTags } from './use_audio_meta';
import { useOggFallback } from './use_ogg_fallback';
import './media_view.css';

export interface AudioViewProps extends ViewProps {
  t: Lookup;
}

export const AUDIO_DECODE_FAILED = 'audio-decode-failed';

// Tags, cover and the system's player; Ogg files the system cannot play are decoded here.
export function AudioView({ path, generation, t, onReady, onReadyError }: AudioViewProps) {
  const name = baseName(path);
  const { meta, coverUrl } = useAudioTags(path);
  const [coverBroken, setCoverBroken] = useState(false);
  const reported = useRef(false);
  const unsupported = () => {
    DebugLog('audio FAILED:', name, '(系统不支持该音频编解码)');
    onReadyError?.(AUDIO_DECODE_FAILED);
  };
  const { fallback, start } = useOggFallback(path, unsupported);
  const source = fallback.state === 'decoded' ? fallback.url : withRevision(assetUrl(path, { media: true }), generation);
  const cover = coverUrl && !coverBroken ? coverUrl : null;
  // Read only up to its metadata, an Ogg stream is played as it arrives: GStreamer then guesses its
  // length and lands seeks beside their target. Read whole, both are exact.
  const preload = isOggName(name) ? 'auto' : 'metadata';

  const onError = () => {
    if (fallback.state === 'decoded') {
      DebugLog('audio FAILED:', name, '(解码后的 WAV 也播放失败)');
      onReadyError?.(AUDIO_DECODE_FAILED);
    } else if (fallback.state === 'idle' && isOggName(name)) {
      start();
    } else if (fallback.state === 'idle') {
      unsupported();
    }
  };
  const onCanPlay = () => {
    if (reported.current) return;
    reported.current = true;
    DebugLog('audio OK:', name);
    onReady?.();
  };

  const byline = [meta?.artist, meta?.album].filter(Boolean).join(' · ');
  return (
    <div className="tiru-audio" data-audio-fallback={fallback.state}>
      {cover && <img className="tiru-audio-cover" src={cover} alt={t('audioCoverAlt')} onError={() => setCoverBroken(true)} />}
      <div className="tiru-audio-title">{meta?.title || (cover ? name : `♪ ${name}`)}</div>
      {byline && <div className="tiru-audio-byline">{byline}</div>}
      {fallback.state === 'decoding' && <div className="tiru-audio-decoding" role="status">{t('audioDecoding')}</div>}
      {fallback.state !== 'decoding' && (
        <audio key={source} className="tiru-audio-player" src={source} controls preload={preload} onCanPlay={onCanPlay} onError={onError} />
      )}
    </div>
  );
}
