import { useEffect, useRef, useState } from 'react';
import { assetUrl } from '../../bridge/asset_url';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import { withRevision } from '../html/html_references';
import type { ViewProps } from '../view_contract';
import { nextRotation, videoBoxStyle, type Rotation, type StageSize } from './video_layout';
import './media_view.css';

export interface VideoViewProps extends ViewProps {
  t: Lookup;
}

export const VIDEO_DECODE_FAILED = 'video-decode-failed';

// Plays the file from the loopback media server with the system's controls.
export function VideoView({ path, generation, zoom = 1, t, onReady, onReadyError }: VideoViewProps) {
  const [rotation, setRotation] = useState<Rotation>(0);
  const [stage, setStage] = useState<StageSize>({ width: 0, height: 0 });
  const stageRef = useRef<HTMLDivElement>(null);
  const name = baseName(path);
  // A turned picture is limited by the stage's size.
  useEffect(() => {
    const element = stageRef.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setStage({ width: element.clientWidth, height: element.clientHeight }));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return (
    <div ref={stageRef} className="tiru-video-stage" data-video-rotation={rotation} data-zoomed={zoom !== 1 || undefined}>
      <video
        className="tiru-video"
        src={withRevision(assetUrl(path, { media: true }), generation)}
        controls
        preload="metadata"
        style={videoBoxStyle(zoom, rotation, stage)}
        onLoadedMetadata={() => {
          DebugLog('video OK:', name);
          onReady?.();
        }}
        onError={() => {
          DebugLog('video FAILED:', name, '(系统不支持该视频编解码)');
          onReadyError?.(VIDEO_DECODE_FAILED);
        }}
      />
      <button type="button" className="tiru-video-rotate" title={t('videoRotate')} onClick={() => setRotation(nextRotation)}>
        ↻ {t('videoRotate')}
      </button>
    </div>
  );
}
