import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { fillPlaceholders, type Lookup } from '../../i18n/translate';
import { readBounded } from '../../workers/read_bounded';
import { GH_FILE_LIMIT } from './gh_archive';
import { ghFailureText, readGrasshopper, type GhGraph } from './gh_graph';
import { fitTransform, wirePath, zoomAbout, type ViewTransform } from './gh_layout';
import { GhNodeShape } from './gh_nodes';
import '../model3d/model3d_view.css';
import './gh_view.css';

function useThumbnailUrl(graph: GhGraph | null): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!graph?.thumbnail) return;
    const made = URL.createObjectURL(new Blob([graph.thumbnail as BlobPart], { type: 'image/png' }));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [graph]);
  return url;
}

function GhCanvas({ graph, t }: { graph: GhGraph; t: Lookup }) {
  const frame = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<ViewTransform>({ x: 0, y: 0, scale: 1 });
  const drag = useRef<{ x: number; y: number; view: ViewTransform } | null>(null);
  const fit = () => {
    const box = frame.current;
    if (box) setView(fitTransform(graph.bounds, box.clientWidth, box.clientHeight));
  };
  useEffect(() => {
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(frame.current!);
    // The wheel is taken from the page's scrolling, which needs a listener that is not passive.
    const wheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = frame.current!.getBoundingClientRect();
      setView((held) => zoomAbout(held, event.clientX - box.left, event.clientY - box.top, event.deltaY));
    };
    const element = frame.current!;
    element.addEventListener('wheel', wheel, { passive: false });
    return () => {
      observer.disconnect();
      element.removeEventListener('wheel', wheel);
    };
  }, [graph]);

  const down = (event: ReactPointerEvent) => {
    drag.current = { x: event.clientX, y: event.clientY, view };
    (event.target as Element).setPointerCapture?.(event.pointerId);
  };
  const move = (event: ReactPointerEvent) => {
    const start = drag.current;
    if (start) setView({ ...start.view, x: start.view.x + event.clientX - start.x, y: start.view.y + event.clientY - start.y });
  };
  const thumbnail = useThumbnailUrl(graph);
  const [thumbnailShown, setThumbnailShown] = useState(true);
  const groups = graph.nodes.filter((node) => node.kind === 'group');
  const others = graph.nodes.filter((node) => node.kind !== 'group');
  return (
    <>
      <div className="tiru-gh-frame" ref={frame} onPointerDown={down} onPointerMove={move} onPointerUp={() => (drag.current = null)}>
        <svg className="tiru-gh-svg" width="100%" height="100%" data-gh-scale={view.scale}>
          <g transform={`translate(${view.x} ${view.y}) scale(${view.scale})`}>
            <g data-gh-layer="groups">
              {groups.map((node) => (
                <GhNodeShape key={node.id} node={node} />
              ))}
            </g>
            <g data-gh-layer="wires">
              {graph.wires.map((wire, i) => (
                <path key={i} d={wirePath(wire.from, wire.to)} stroke="#3f3f3f" strokeOpacity={0.75} strokeWidth={1.4} fill="none" />
              ))}
            </g>
            <g data-gh-layer="nodes">
              {others.map((node, i) => (
                <GhNodeShape key={`${node.id}-${i}`} node={node} />
              ))}
            </g>
          </g>
        </svg>
      </div>
      <button type="button" className="tiru-gh-fit" onClick={fit}>
        {t('ghFit')}
      </button>
      {thumbnail && thumbnailShown && (
        <figure className="tiru-gh-thumbnail">
          <img src={thumbnail} alt={t('ghThumbnail')} />
          <figcaption>{t('ghThumbnail')}</figcaption>
          <button type="button" aria-label={t('ghHideThumbnail')} title={t('ghHideThumbnail')} onClick={() => setThumbnailShown(false)}>
            ×
          </button>
        </figure>
      )}
      {thumbnail && !thumbnailShown && (
        <button type="button" className="tiru-gh-thumbnail-show" onClick={() => setThumbnailShown(true)}>
          {t('ghThumbnail')}
        </button>
      )}
      <div className="tiru-design-note tiru-muted">{fillPlaceholders(t('ghPreviewNote'), { n: others.length, w: graph.wires.length })}</div>
    </>
  );
}

// A Grasshopper definition drawn as its canvas, read on the page thread; nothing is computed.
export function GhView({ path, t }: { path: string; t: Lookup }) {
  const [graph, setGraph] = useState<GhGraph | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    const abort = new AbortController();
    readBounded(path, GH_FILE_LIMIT, abort.signal, { read: 'ghReadFailed', size: 'ghSizeLimit' })
      .then((bytes) => readGrasshopper(bytes))
      .then(
        (read) => !abort.signal.aborted && setGraph(read),
        (error: unknown) => !abort.signal.aborted && setFailure(ghFailureText(error)),
      );
    return () => abort.abort();
  }, [path]);
  return (
    <div className="tiru-gh-view" data-tiru-view="GhView">
      {!graph && !failure && <div className="tiru-gh-status tiru-muted">{t('ghLoading')}</div>}
      {failure && (
        <div className="tiru-gh-status" role="alert">
          {t('ghFailed')}：{(t as (key: string) => string)(failure)}
        </div>
      )}
      {graph && <GhCanvas graph={graph} t={t} />}
    </div>
  );
}
