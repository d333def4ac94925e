import { useEffect, useRef, useState } from 'react';
import { registerActiveViewer } from '../../capture/active_viewer';
import { DebugLog } from '../../debug/debug_log';
import type { Lookup } from '../../i18n/translate';
import { largeFailureText } from '../../workers/large_parse';
import { addPick } from './measure_markers';
import { MeasurePanel } from './measure_panel';
import type { Point3 } from './measure_text';
import { loadLargeModel } from './large_model_load';
import { LargeStage } from './large_stage';
import { fileNameOf, type LargeFormat } from './model_load_plan';
import { watchBackground } from './model_environment';

interface LargeModelViewProps {
  path: string;
  url: string;
  size: number;
  format: LargeFormat;
  unit: string | null;
  zUp: boolean;
  t: Lookup;
  onReady(): void;
  onFailed(text: string): void;
}

interface Shown {
  size: Point3;
  pickingAvailable: boolean;
}

// Streams a big model straight into GPU buffers; the page never holds it parsed whole.
export function LargeModelView({ path, url, size, format, unit, zUp, t, onReady, onFailed }: LargeModelViewProps) {
  const container = useRef<HTMLDivElement>(null);
  const stageRef = useRef<LargeStage | null>(null);
  const [fraction, setFraction] = useState(0);
  const [shown, setShown] = useState<Shown | null>(null);
  const [measuring, setMeasuring] = useState(false);
  const [points, setPoints] = useState<Point3[]>([]);
  const callbacks = useRef({ onReady, onFailed });
  callbacks.current = { onReady, onFailed };

  useEffect(() => {
    const stage = new LargeStage(container.current!, zUp);
    stageRef.current = stage;
    const abort = new AbortController();
    const stopWatching = watchBackground(() => stage.setBackground());
    let unregister = () => {};
    if (format === 'glb' || format === 'gltf') stage.useEnvironment();
    const name = fileNameOf(path);
    loadLargeModel({ path, url, size, format, signal: abort.signal, onProgress: setFraction, log: DebugLog })
      .then((model) => {
        if (abort.signal.aborted) return;
        setFraction(1);
        const held = stage.show(model);
        DebugLog('3d large: rendered, CPU attribute arrays still held:', held);
        DebugLog('3d loaded OK (large):', name, format, model.triangles);
        unregister = registerActiveViewer(stage.activeViewer(path, unit));
        setShown({ size: stage.size, pickingAvailable: stage.pickingAvailable });
        callbacks.current.onReady();
      })
      .catch((error: unknown) => {
        if (!abort.signal.aborted) callbacks.current.onFailed(largeFailureText(error));
      });
    return () => {
      abort.abort();
      unregister();
      stopWatching();
      stage.dispose();
      stageRef.current = null;
    };
  }, [url, path, size, format, zUp, unit]);

  useEffect(() => {
    const stage = stageRef.current;
    if (!measuring || !stage) return;
    return stage.pickOnClick((hit) => setPoints((held) => addPick(held, hit)));
  }, [measuring]);

  useEffect(() => stageRef.current?.showPoints(points), [points]);

  const toggleMeasuring = (on: boolean) => {
    setMeasuring(on);
    setPoints([]);
  };

  return (
    <div className="tiru-model3d-canvas" ref={container} data-model3d-large="">
      {!shown && (
        <div className="tiru-model3d-status tiru-muted">
          {fraction < 1 ? `${t('model3dLargeReading')} ${Math.floor(fraction * 100)}%` : t('model3dLargePreparing')}
        </div>
      )}
      {shown && (
        <MeasurePanel
          t={t}
          size={shown.size}
          unit={unit}
          pickingAvailable={shown.pickingAvailable}
          measuring={measuring}
          points={points}
          onMeasuring={toggleMeasuring}
        />
      )}
    </div>
  );
}
