import { useEffect, useRef, useState } from 'react';
import { registerActiveViewer } from '../../capture/active_viewer';
import type * as THREE from 'three';
import type { Lookup } from '../../i18n/translate';
import { DesignStage, type DesignStageLook } from './design_stage';
import { formatExtent } from './measure_text';
import { disposeObject } from './three_stage';
import './model3d_view.css';

export const DESIGN_LOAD_MS = 90_000;

export interface DesignModel {
  objects: THREE.Object3D[];
  textures?: (THREE.Texture | null)[];
  // The information line, given the extents as text.
  info(extents: string): string;
  inspect(): Record<string, unknown>;
}

export interface DesignShown {
  info: string;
}

export interface DesignLoadOptions {
  container: HTMLElement;
  look: DesignStageLook;
  // The prefix of the kind's failure keys ("blend", "rhino").
  kind: string;
  // The kind's failure key for any error of the read or the worker.
  failureText(error: unknown): string;
  load(signal: AbortSignal): Promise<DesignModel>;
  // Called once the model shows; answers what to undo on leaving.
  onShown(stage: DesignStage, shown: { info: string; inspect(): Record<string, unknown> }): () => void;
  onFailed(key: string): void;
}

class BuildFailure extends Error {}

// One load of a design file into a stage, limited to 90 s; answers the leave, which stops the
// read and the worker and releases everything made. Late answers after leaving are dropped.
export function designLoad(options: DesignLoadOptions): () => void {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(new Error(`${options.kind}Timeout`)), DESIGN_LOAD_MS);
  let left = false;
  let stage: DesignStage | null = null;
  let model: DesignModel | null = null;
  let unregister = () => {};
  const releaseModel = () => {
    for (const object of model?.objects ?? []) disposeObject(object);
    for (const texture of model?.textures ?? []) texture?.dispose();
  };
  const build = (loaded: DesignModel): DesignStage => {
    try {
      const built = new DesignStage(options.container, options.look);
      stage = built;
      built.model.add(...loaded.objects);
      if (!built.measure()) throw new BuildFailure(`${options.kind}Empty`);
      built.fit();
      return built;
    } catch (error) {
      throw error instanceof BuildFailure ? error : new BuildFailure(`${options.kind}WebglFailed`);
    }
  };
  void (async () => {
    try {
      model = await options.load(abort.signal);
      if (left) return releaseModel();
      const built = build(model);
      clearTimeout(timer);
      unregister = options.onShown(built, { info: model.info(built.fileExtents.map(formatExtent).join(' × ')), inspect: model.inspect });
    } catch (error) {
      clearTimeout(timer);
      if (left) return;
      options.onFailed(error instanceof BuildFailure ? error.message : options.failureText(error));
    }
  })();
  return () => {
    left = true;
    clearTimeout(timer);
    abort.abort();
    unregister();
    if (stage) stage.dispose();
    releaseModel();
  };
}

export interface DesignViewProps {
  name: string;
  t: Lookup;
  view: ReturnType<typeof useDesignLoad>;
  loading: string;
  note: string;
}

// The frame of a design-file preview: the canvas, then loading, failure or the shown state's
// fit button, information and note.
export function DesignView({ name, t, view, loading, note }: DesignViewProps) {
  const text = t as (key: string) => string;
  const { container, shown, failure, fit } = view;
  return (
    <div className="tiru-model3d-view tiru-design-view" data-tiru-view={name}>
      <div className="tiru-model3d-canvas" ref={container} />
      {!shown && !failure && <div className="tiru-model3d-status tiru-muted">{loading}</div>}
      {failure && (
        <div className="tiru-model3d-status" role="alert">
          {t('model3dFailed')}：{text(failure)}
        </div>
      )}
      {shown && (
        <>
          <button type="button" className="tiru-design-fit" onClick={fit}>
            {t('skpFit')}
          </button>
          <div className="tiru-design-info">{shown.info}</div>
          <div className="tiru-design-note tiru-muted">{note}</div>
        </>
      )}
    </div>
  );
}

export type DesignSource = Omit<DesignLoadOptions, 'container' | 'onShown' | 'onFailed'>;

// The state of one design-file view: loads when the path changes, registers the active viewer
// once shown, reports ready or the failure key.
export function useDesignLoad(path: string, source: DesignSource, report: { onReady?(): void; onReadyError?(key: string): void }) {
  const container = useRef<HTMLDivElement>(null);
  const stage = useRef<DesignStage | null>(null);
  const [shown, setShown] = useState<DesignShown | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const latest = useRef({ source, report });
  latest.current = { source, report };

  useEffect(
    () =>
      designLoad({
        ...latest.current.source,
        container: container.current!,
        onShown(built, view) {
          stage.current = built;
          const unregister = registerActiveViewer(built.activeViewer(path, view.inspect));
          setShown({ info: view.info });
          latest.current.report.onReady?.();
          return unregister;
        },
        onFailed(key) {
          setFailure(key);
          latest.current.report.onReadyError?.(key);
        },
      }),
    [path],
  );
  return { container, shown, failure, fit: () => stage.current?.fit() };
}
