import { lazy, Suspense } from 'react';
import type { Lookup } from '../i18n/translate';
import type { ViewProps } from './view_contract';
import type { ViewChoice } from './view_table';

const ArchiveView = lazy(() => import('./archive/archive_view').then((module) => ({ default: module.ArchiveView })));
const XmindView = lazy(() => import('./xmind/xmind_view').then((module) => ({ default: module.XmindView })));
const HeicView = lazy(() => import('./embedded_preview/heic_view').then((module) => ({ default: module.HeicView })));
const RawView = lazy(() => import('./embedded_preview/raw_view').then((module) => ({ default: module.RawView })));
const CdrView = lazy(() => import('./embedded_preview/cdr_view').then((module) => ({ default: module.CdrView })));
const PsdView = lazy(() => import('./embedded_preview/psd_view').then((module) => ({ default: module.PsdView })));

// The views that read packed data out of the file (archives, maps, embedded previews); null for
// others. The archive, map and PSD views report neither ready nor failure.
export function packedView(choice: ViewChoice, props: ViewProps & { t: Lookup }) {
  const { path, t, onZoomBy, onReady, onReadyError } = props;
  const quiet = { key: choice.key, path, t, zoom: choice.zoom ?? 1 };
  const reporting = { ...quiet, generation: props.generation, onZoomBy, onReady, onReadyError };
  let view;
  switch (choice.view) {
    case 'ArchiveView':
      view = <ArchiveView {...quiet} />;
      break;
    case 'XmindView':
      view = <XmindView {...quiet} />;
      break;
    case 'PsdView':
      view = <PsdView {...quiet} generation={props.generation} onZoomBy={onZoomBy} />;
      break;
    case 'HeicView':
      view = <HeicView {...reporting} />;
      break;
    case 'RawView':
      view = <RawView {...reporting} />;
      break;
    case 'CdrView':
      view = <CdrView {...reporting} />;
      break;
    default:
      return null;
  }
  return <Suspense fallback={null}>{view}</Suspense>;
}
