import { lazy, Suspense, useMemo } from 'react';
import { translate } from '../i18n/translate';
import type { ViewHostProps } from '../shell/view_host_props';
import { CodeView } from './code/code_view';
// Not loaded lazily: keys typed on the home screen go straight on into the editor.
import { BlockEditor } from './markdown/block_editor';
import { CsvTableView } from './csv/csv_table_view';
import { HomeScreen } from './home_screen';
import { ViewPlaceholder } from './view_placeholder';
import { chooseView } from './view_table';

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
