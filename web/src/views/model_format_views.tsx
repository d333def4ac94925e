import { lazy, Suspense } from 'react';
import type { Lookup } from '../i18n/translate';
import type { ViewProps } from './view_contract';
import type { ViewChoice } from './view_table';

const BlendView = lazy(() => import('./model3d/blend_view').then((module) => ({ default: module.BlendView })));
const RhinoView = lazy(() => import('./model3d/rhino_view').then((module) => ({ default: module.RhinoView })));
const GhView = lazy(() => import('./grasshopper/gh_view').then((module) => ({ default: module.GhView })));
const SkpAutoView = lazy(() => import('./model3d/skp_auto_view').then((module) => ({ default: module.SkpAutoView })));

// The views of the design formats (3D models and node graphs) with readers of their own; null
// for others. The Grasshopper view reports neither ready nor failure.
export function modelFormatView(choice: ViewChoice, props: ViewProps & { t: Lookup }) {
  const { path, t, onReady, onReadyError } = props;
  let view;
  switch (choice.view) {
    case 'SkpAutoView':
      view = <SkpAutoView key={choice.key} path={path} t={t} onReadyError={onReadyError} />;
      break;
    case 'BlendView':
      view = <BlendView key={choice.key} path={path} t={t} onReady={onReady} onReadyError={onReadyError} />;
      break;
    case 'RhinoView':
      view = <RhinoView key={choice.key} path={path} t={t} onReady={onReady} onReadyError={onReadyError} />;
      break;
    case 'GhView':
      view = <GhView key={choice.key} path={path} t={t} />;
      break;
    default:
      return null;
  }
  return <Suspense fallback={null}>{view}</Suspense>;
}
