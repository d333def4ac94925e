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

// The views that read packed data out of the file (archives, maps, embedded previews); null for others.
export function packedView(choice: ViewChoice, props: ViewProps & { t: Lookup }) {
  const common = { ...props, key: choice.key, zoom: choice.zoom ?? 1 };
  let view;
  switch (choice.view) {
    case 'ArchiveView':
      view = <ArchiveView {...common} />;
      break;
    case 'XmindView':
      view = <XmindView {...common} />;
      break;
    case 'HeicView':
      view = <HeicView {...common} />;
      break;
    case 'RawView':
      view = <RawView {...common} />;
      break;
    case 'CdrView':
      view = <CdrView {...common} />;
      break;
    case 'PsdView':
      view = <PsdView {...common} />;
      break;
    default:
      return null;
  }
  return <Suspense fallback={null}>{view}</Suspense>;
}
