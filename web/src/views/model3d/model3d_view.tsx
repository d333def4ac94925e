import { useCallback, useEffect, useRef, useState } from 'react';
import { DebugLog } from '../../debug/debug_log';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { ClassicModelView } from './classic_model_view';
import { LargeModelView } from './large_model_view';
import { classicFallbackAllowed, fileNameOf, isModelFailureKey, isStepPath, type ModelLoadPlan } from './model_load_plan';
import { cancelJob, PlanFailure, planModelLoad, releaseOutput } from './plan_model_load';
import { StepStatus, type StepProgressState } from './step_status';
import { errorText } from '../../bridge/command_error';
import './model3d_view.css';

export { LARGE_MODEL_BYTES } from './model_load_plan';

interface Model3DViewProps {
  path: string;
  // Accepted for the view contract; the camera is the zoom here.
  zoom?: number;
  t: Lookup;
  onReady?(): void;
  onReadyError?(message: string): void;
}

interface LoadSession {
  stale: boolean;
  job: number | null;
  output: string | null;
}

const NO_PROGRESS: StepProgressState = { phase: null, fraction: null, memory: null };

// Shows glTF, OBJ, STL, PLY and STEP models, read-only, on the classic or the large road.
export function Model3DView({ path, t, onReady, onReadyError }: Model3DViewProps) {
  const [plan, setPlan] = useState<ModelLoadPlan | null>(null);
  const [progress, setProgress] = useState<StepProgressState>(NO_PROGRESS);
  const [failure, setFailure] = useState<string | null>(null);
  const [cancelled, setCancelled] = useState(false);
  const planRef = useRef(plan);
  planRef.current = plan;
  const session = useRef<LoadSession>({ stale: true, job: null, output: null });
  const callbacks = useRef({ onReady, onReadyError, t });
  callbacks.current = { onReady, onReadyError, t };

  const fail = useCallback(
    (text: string, gb?: number) => {
      const lookup = callbacks.current.t;
      const shown = gb !== undefined ? fillPlaceholder(lookup('stepNativeCrashed'), 'gb', gb) : isModelFailureKey(text) ? lookup(text) : text;
      DebugLog('3d FAILED:', fileNameOf(path), shown);
      setFailure(shown);
      callbacks.current.onReadyError?.(shown);
    },
    [path],
  );

  useEffect(() => {
    const current: LoadSession = { stale: false, job: null, output: null };
    session.current = current;
    setPlan(null);
    setProgress(NO_PROGRESS);
    setFailure(null);
    setCancelled(false);
    planModelLoad(path, {
      stale: () => current.stale,
      onJob: (job) => (current.job = job),
      onPhase: (phase, fraction) => setProgress((held) => ({ ...held, phase, fraction })),
      onMemoryWarning: (memory) => setProgress((held) => ({ ...held, memory })),
      onOutput: (output) => (current.output = output),
    }).then(
      (chosen) => {
        if (!current.stale && chosen) setPlan(chosen);
      },
      (error: unknown) => {
        if (current.stale) return;
        if (error instanceof PlanFailure) fail(error.text, error.gb);
        else fail(errorText(error));
      },
    );
    return () => {
      current.stale = true;
      if (current.job !== null) cancelJob(current.job);
      if (current.output !== null) releaseOutput(current.output);
    };
  }, [path, fail]);

  // The model is in memory now: the converter's output is no longer needed.
  const ready = useCallback(() => {
    const current = session.current;
    if (current.stale) return;
    if (current.output !== null) releaseOutput(current.output);
    current.output = null;
    callbacks.current.onReady?.();
  }, []);

  const failed = useCallback((text: string) => !session.current.stale && fail(text), [fail]);

  const largeFailed = useCallback(
    (text: string) => {
      if (session.current.stale) return;
      const held = planRef.current;
      if (held?.kind !== 'large') return;
      // The classic road pulls the whole file into the page: only for files that can bear it.
      if (!classicFallbackAllowed(held.size)) return fail(text);
      DebugLog('3d large → classic fallback:', text);
      setPlan({ kind: 'classic', stepGlbPath: held.stepGlbPath });
    },
    [fail],
  );

  const cancel = () => {
    const current = session.current;
    current.stale = true;
    if (current.job !== null) cancelJob(current.job);
    DebugLog('step: cancelled by user');
    setCancelled(true);
  };

  let body;
  if (cancelled) body = <div className="tiru-model3d-status tiru-muted">{t('stepCancelledByUser')}</div>;
  else if (failure !== null) {
    body = (
      <div className="tiru-model3d-status" role="alert">
        {t('model3dFailed')}：{failure}
      </div>
    );
  } else if (!plan) {
    body = (
      <div className="tiru-model3d-status tiru-muted">
        {isStepPath(path) ? <StepStatus t={t} progress={progress} onCancel={cancel} /> : t('model3dLoading')}
      </div>
    );
  } else if (plan.kind === 'large') {
    const step = plan.stepGlbPath !== undefined;
    body = (
      <LargeModelView
        key={plan.url}
        path={path}
        url={plan.url}
        size={plan.size}
        format={plan.format}
        unit={step ? 'mm' : null}
        zUp={step}
        t={t}
        onReady={ready}
        onFailed={largeFailed}
      />
    );
  } else {
    body = <ClassicModelView key={plan.stepGlbPath ?? ''} path={path} stepGlbPath={plan.stepGlbPath} t={t} onReady={ready} onFailed={failed} />;
  }
  return (
    <div className="tiru-model3d-view" data-tiru-view="Model3DView">
      {body}
    </div>
  );
}
