import type { Lookup } from '../../i18n/translate';
import { CodeView } from '../code/code_view';
import './html_view.css';

export interface HtmlSourceEditorProps {
  value: string;
  path: string;
  t: Lookup;
  onChange(text: string): void;
}

// The HTML source in the code editor (its own search included); every change goes to `onChange`.
export function HtmlSourceEditor({ value, path, t, onChange }: HtmlSourceEditorProps) {
  return (
    <div className="tiru-html-source" data-tiru-view="HtmlSourceEditor">
      <div className="tiru-html-source-hint">{t('htmlSourceHint')}</div>
      <CodeView value={value} filename={path} editable onChange={onChange} />
    </div>
  );
}
