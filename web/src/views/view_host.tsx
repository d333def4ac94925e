import { lazy, Suspense, useMemo } from 'react';
import { translate } from '../i18n/translate';
import type { ViewHostProps } from '../shell/view_host_props';
import { CodeView } from './code/code_view';
// Not loaded lazily: keys typed on the home screen go straight on into the editor.
import { BlockEditor } from './markdown/block_editor';
import { CsvTableView } from './csv/csv_table_view';
import { maxZoom } from '../documents/zoom';
import { HomeScreen } from './home_screen';
import { ViewScrollMemory } from './scroll_restore';
import { ImageView } from './image/image_view';
import { HtmlSourceEditor } from './html/html_source_editor';
import { HtmlView } from './html/html_view';
import { ViewPlaceholder } from './view_placeholder';
import { packedView } from './packed_views';
import { modelFormatView } from './model_format_views';
import { AudioView } from './media/audio_view';
import { VideoView } from './media/video_view';
import { EpubView } from './epub/epub_view';
import { chooseView } from './view_table';

const DocxView = lazy(() => import('./docx/docx_view').then((module) => ({ default: module.DocxView })));
const SheetView = lazy(() => import('./sheet/sheet_view').then((module) => ({ default: module.SheetView })));
const PptxView = lazy(() => import('./pptx/pptx_view').then((module) => ({ default: module.PptxView })));
const MarkdownReader = lazy(() => import('./markdown/markdown_reader').then((module) => ({ default: module.MarkdownReader })));
const PdfView = lazy(() => import('./pdf/pdf_view').then((module) => ({ default: module.PdfView })));
const ReactPreview = lazy(() => import('./react_preview/react_preview').then((module) => ({ default: module.ReactPreview })));
const CadView = lazy(() => import('./cad/cad_view').then((module) => ({ default: module.CadView })));
const Model3DView = lazy(() => import('./model3d/model3d_view').then((module) => ({ default: module.Model3DView })));

// Mounts the one view that serves the open document; a new key mounts it afresh.
export function ViewHost({ state, language, splashUp, needsWindowsDecoder, viewState, platform, actions }: ViewHostProps) {
  const t = useMemo(() => translate(language), [language]);
  const choice = chooseView({ state, language, needsWindowsDecoder });
  if (!choice) return null;
  if (choice.view === 'HomeScreen') return <HomeScreen t={t} onStart={actions.startNewDocument} listening={!splashUp} />;
  const path = state.document?.path ?? null;
  const generation = state.document?.revision.generation ?? 0;
  const onReady = path === null ? undefined : () => actions.viewReady(path, generation);
  const onReadyError = path === null ? undefined : (message: string) => actions.viewReadyError(path, message);
  let view;
  if (choice.view === 'CodeView' && path !== null) {
    view = (
      <CodeView key={choice.key} value={choice.text ?? ''} filename={path} editable={choice.editable} onEdit={actions.editorEdited} onReady={onReady} />
    );
  } else if (choice.view === 'CsvTableView' && path !== null) {
    view = <CsvTableView key={choice.key} text={choice.text ?? ''} path={path} zoom={choice.zoom ?? 1} t={t} onReady={onReady} />;
  } else if (choice.view === 'ImageView' && path !== null) {
    view = (
      <ImageView
        key={choice.key}
        path={path}
        generation={generation}
        zoom={choice.zoom ?? 1}
        maxZoom={maxZoom('image')}
        onZoomBy={actions.zoomBy}
        onZoomReset={actions.zoomReset}
        onDirty={actions.viewDirty}
        onClean={actions.viewClean}
        onReady={onReady}
        onReadyError={onReadyError}
        platform={platform}
        t={t}
      />
    );
  } else if (choice.view === 'HtmlView' && path !== null) {
    view = (
      <HtmlView
        key={choice.key}
        path={path}
        generation={generation}
        zoom={choice.zoom ?? 1}
        sourceOverride={state.htmlSourceOverride}
        editing={state.htmlEditing}
        t={t}
        position={actions.readingPosition(path)}
        onPosition={(position) => actions.keepReadingPosition(path, position)}
        onExternalLink={actions.openExternalLink}
        onHandle={actions.htmlViewMounted}
        onDirty={actions.viewDirty}
        onReady={onReady}
        onReadyError={onReadyError}
      />
    );
  } else if (choice.view === 'HtmlSourceEditor' && path !== null) {
    view = <HtmlSourceEditor key={choice.key} value={choice.text ?? ''} path={path} t={t} onChange={actions.htmlSourceChanged} />;
  } else if (choice.view === 'MarkdownReader' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <MarkdownReader key={choice.key} source={choice.text ?? ''} path={path} language={language} onReady={onReady} onOpenLocalFile={actions.openLocalFile} />
      </Suspense>
    );
  } else if (choice.view === 'PdfView' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <PdfView key={choice.key} path={path} generation={generation} zoom={choice.zoom ?? 1} t={t} onReady={onReady} onReadyError={onReadyError} />
      </Suspense>
    );
  } else if (choice.view === 'Model3DView' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <Model3DView key={choice.key} path={path} zoom={choice.zoom ?? 1} t={t} onReady={onReady} onReadyError={onReadyError} />
      </Suspense>
    );
  } else if (choice.view === 'ReactPreview' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <ReactPreview key={choice.key} source={choice.text ?? ''} t={t} onReady={onReady} onError={onReadyError} />
      </Suspense>
    );
  } else if (choice.view === 'CadView' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <CadView
          key={choice.key}
          path={path}
          generation={generation}
          zoom={choice.zoom ?? 1}
          t={t}
          onExportMounted={actions.exportViewMounted}
          onZoomChange={(zoom) => actions.zoomTo(zoom, path)}
          onSaveAs={actions.saveAsFromView}
          onReady={onReady}
          onReadyError={onReadyError}
        />
      </Suspense>
    );
  } else if (choice.view === 'VideoView' && path !== null) {
    view = <VideoView key={choice.key} path={path} generation={generation} zoom={choice.zoom ?? 1} t={t} onReady={onReady} onReadyError={onReadyError} />;
  } else if (choice.view === 'AudioView' && path !== null) {
    view = <AudioView key={choice.key} path={path} generation={generation} t={t} onReady={onReady} onReadyError={onReadyError} />;
  } else if (choice.view === 'EpubView' && path !== null) {
    view = <EpubView key={choice.key} path={path} generation={generation} zoom={choice.zoom ?? 1} t={t} onReady={onReady} onReadyError={onReadyError} />;
  } else if (choice.view === 'BlockEditor') {
    view = (
      <BlockEditor
        key={choice.key}
        value={choice.text ?? ''}
        onChange={actions.editorChanged}
        newDocument={!state.document}
        autoFocus={!state.document && !splashUp}
        focusOnOpen={state.document !== null}
        positionKey={path ?? 'new'}
        documentPath={path}
        language={language}
      />
    );
  } else if ((choice.view === 'DocxView' || choice.view === 'SheetView' || choice.view === 'PptxView') && path !== null) {
    const office = {
      path,
      generation,
      zoom: choice.zoom ?? 1,
      editing: choice.editable,
      sourceBytes: state.officeSourceBytes,
      t,
      onDirty: actions.viewDirty,
      onReady,
      onReadyError,
    };
    view = (
      <Suspense fallback={null}>
        {choice.view === 'DocxView' ? (
          <DocxView key={choice.key} {...office} ref={actions.officeViewMounted} />
        ) : choice.view === 'PptxView' ? (
          <PptxView key={choice.key} {...office} ref={actions.officeViewMounted} />
        ) : (
          <SheetView key={choice.key} {...office} ref={actions.officeViewMounted} />
        )}
      </Suspense>
    );
  } else if (path !== null && (view = packedView(choice, { path, generation, onReady, onReadyError, onZoomBy: actions.zoomBy, t }))) {
    // Archives, maps and embedded previews.
  } else if (path !== null && (view = modelFormatView(choice, { path, generation, onReady, onReadyError, t }))) {
    // 3D design formats.
  } else {
    view = (
      <ViewPlaceholder
        key={choice.key}
        choice={choice}
        path={path}
        t={t}
        autoFocus={!state.document && !splashUp}
        onChange={actions.editorChanged}
      />
    );
  }
  return (
    <ViewScrollMemory.Provider value={viewState}>
      <div className="tiru-view" style={choice.pageZoom && choice.zoom !== null ? { zoom: choice.zoom } : undefined}>
        {view}
      </div>
    </ViewScrollMemory.Provider>
  );
}
