import { useEffect, useRef, useState } from 'react';
import { registerActiveViewer } from '../../capture/active_viewer';
import { DebugLog } from '../../debug/debug_log';
import type { Lookup } from '../../i18n/translate';
import { classicFiles } from './classic_files';
import { ClassicStage } from './classic_stage';
import { addPick } from './measure_markers';
import { MeasurePanel } from './measure_panel';
import type { Point3 } from './measure_text';
import { fileNameOf, isStepPath } from './model_load_plan';
import { watchBackground } from './model_environment';
import { StepStatus } from './step_status';
import { errorText } from '../../bridge/command_error';

interface ClassicModelViewProps {
  path: string;
  stepGlbPath?: string;
  t: Lookup;
  onReady(): void;
  onFailed(text: string): void;
}

// The whole file in the page, imported and shown by the model viewer library.
export function ClassicModelView({ path, stepGlbPath, t, onReady, onFailed }: ClassicModelViewProps) {
  const library = useRef<HTMLDivElement>(null);
  const stageRef = useRef<ClassicStage | null>(null);
  const [size, setSize] = useState<Point3 | null>(null);
  const [measuring, setMeasuring] = useState(false);
  const [points, setPoints] = useState<Point3[]>([]);
  const callbacks = useRef({ onReady, onFailed });
  callbacks.current = { onReady, onFailed };
  const step = isStepPath(path);
  const unit = step ? 'mm' : null;

  useEffect(() => {
    const abort = new AbortController();
    const name = fileNameOf(path);
    let unregister = () => {};
    const fail = (text: string) => {
      if (abort.signal.aborted) return;
      abort.abort();
      callbacks.current.onFailed(text);
    };
    const stage = new ClassicStage(library.current!, {
      onLoaded: () => {
        if (abort.signal.aborted) return;
        if (step) stage.useZUp();
        unregister = registerActiveViewer(stage.activeViewer(path, unit));
        setSize(stage.size);
        callbacks.current.onReady();
        DebugLog('3d loaded OK:', name);
      },
      // the library's own failure is an English sentence; ours is translated
      onFailed: () => fail('model3dInvalid'),
    });
    stageRef.current = stage;
    const stopWatching = watchBackground(() => stage.setBackground());
    classicFiles(path, stepGlbPath, abort.signal).then(
      (files) => {
        if (!abort.signal.aborted) stage.load(files);
      },
      (error: unknown) => fail(errorText(error)),
    );
    return () => {
      abort.abort();
      unregister();
      stopWatching();
      stage.dispose();
      stageRef.current = null;
    };
  }, [path, stepGlbPath, step, unit]);

  useEffect(() => {
    const stage = stageRef.current;
    if (!stage || !measuring) return;
    stage.pickOnClick((hit) => setPoints((held) => addPick(held, hit)));
    return () => stage.pickOnClick(null);
  }, [measuring]);

  useEffect(() => {
    if (size) stageRef.current?.showPoints(points);
  }, [points, size]);

  const toggleMeasuring = (on: boolean) => {
    setMeasuring(on);
    setPoints([]);
  };

  return (
    <div className="tiru-model3d-canvas">
      <div className="tiru-model3d-canvas tiru-model3d-library" ref={library} />
      {!size && (
        <div className="tiru-model3d-status tiru-muted">
          {step && !stepGlbPath ? <StepStatus t={t} /> : t('model3dLoading')}
        </div>
      )}
      {size && (
        <MeasurePanel t={t} size={size} unit={unit} pickingAvailable measuring={measuring} points={points} onMeasuring={toggleMeasuring} />
      )}
    </div>
  );
}
