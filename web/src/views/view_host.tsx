import { useMemo } from 'react';
import { translate } from '../i18n/translate';
import type { ViewHostProps } from '../shell/view_host_props';
import { HomeScreen } from './home_screen';
import { ViewPlaceholder } from './view_placeholder';
import { chooseView } from './view_table';

// Mounts the one view that serves the open document; a new key mounts it afresh.
export function ViewHost({ state, language, splashUp, needsWindowsDecoder, actions }: ViewHostProps) {
  const t = useMemo(() => translate(language), [language]);
  const choice = chooseView({ state, language, needsWindowsDecoder });
  if (!choice) return null;
  if (choice.view === 'HomeScreen') return <HomeScreen t={t} onStart={actions.startNewDocument} />;
  const onChange = choice.view === 'HtmlSourceEditor' ? actions.htmlSourceChanged : actions.editorChanged;
  return (
    <div className="tiru-view" style={choice.pageZoom && choice.zoom !== null ? { zoom: choice.zoom } : undefined}>
      <ViewPlaceholder
        key={choice.key}
        choice={choice}
        path={state.document?.path ?? null}
        t={t}
        autoFocus={!state.document && !splashUp}
        onChange={onChange}
      />
    </div>
  );
}
