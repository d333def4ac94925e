import { lazy, Suspense, useMemo } from 'react';
import { translate } from '../i18n/translate';
import type { ViewHostProps } from '../shell/view_host_props';
import { CodeView } from './code/code_view';
import { CsvTableView } from './csv/csv_table_view';
import { HomeScreen } from './home_screen';
import { ViewPlaceholder } from './view_placeholder';
import { chooseView } from './view_table';

const DocxView = lazy(() => import('./docx/docx_view').then((module) => ({ default: module.DocxView })));
const MarkdownReader = lazy(() => import('./markdown/markdown_reader').then((module) => ({ default: module.MarkdownReader })));

// Mounts the one view that serves the open document; a new key mounts it afresh.
export function ViewHost({ state, language, splashUp, needsWindowsDecoder, actions }: ViewHostProps) {
  const t = useMemo(() => translate(language), [language]);
  const choice = chooseView({ state, language, needsWindowsDecoder });
  if (!choice) return null;
  if (choice.view === 'HomeScreen') return <HomeScreen t={t} onStart={actions.startNewDocument} listening={!splashUp} />;
  const onChange = choice.view === 'HtmlSourceEditor' ? actions.htmlSourceChanged : actions.editorChanged;
  const path = state.document?.path ?? null;
  let view;
  if (choice.view === 'CodeView' && path !== null) {
    view = (
      <CodeView key={choice.key} value={choice.text ?? ''} filename={path} editable={choice.editable} onEdit={actions.editorEdited} />
    );
  } else if (choice.view === 'CsvTableView' && path !== null) {
    view = <CsvTableView key={choice.key} text={choice.text ?? ''} path={path} zoom={choice.zoom ?? 1} t={t} />;
  } else if (choice.view === 'MarkdownReader' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <MarkdownReader key={choice.key} source={choice.text ?? ''} path={path} language={language} />
      </Suspense>
    );
  } else if (choice.view === 'DocxView' && path !== null) {
    view = (
      <Suspense fallback={null}>
        <DocxView
          key={choice.key}
          path={path}
          generation={state.document?.revision.generation ?? 0}
          zoom={choice.zoom ?? 1}
          editing={choice.editable}
          t={t}
          onDirty={actions.viewDirty}
        />
      </Suspense>
    );
  } else {
    view = (
      <ViewPlaceholder
        key={choice.key}
        choice={choice}
        path={path}
        t={t}
        autoFocus={!state.document && !splashUp}
        onChange={onChange}
      />
    );
  }
  return (
    <div className="tiru-view" style={choice.pageZoom && choice.zoom !== null ? { zoom: choice.zoom } : undefined}>
      {view}
    </div>
  );
}
