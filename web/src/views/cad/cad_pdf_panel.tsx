import type { I18nKey } from '../../i18n/dictionary';
import type { Lookup } from '../../i18n/translate';

export interface CadPdfOptions {
  range: 'sheets' | 'whole' | 'view';
  paper: 'A4' | 'A3' | 'A2' | 'A1' | 'A0';
  colour: 'color' | 'mono';
}

export const DEFAULT_PDF_OPTIONS: CadPdfOptions = { range: 'sheets', paper: 'A3', colour: 'color' };

const RANGES: [CadPdfOptions['range'], I18nKey][] = [
  ['sheets', 'cadPdfSheets'],
  ['whole', 'cadPdfWhole'],
  ['view', 'cadPdfView'],
];
const PAPERS: CadPdfOptions['paper'][] = ['A4', 'A3', 'A2', 'A1', 'A0'];
const COLOURS: [CadPdfOptions['colour'], I18nKey][] = [
  ['color', 'cadPdfColorful'],
  ['mono', 'cadPdfMono'],
];

interface CadPdfPanelProps {
  t: Lookup;
  options: CadPdfOptions;
  onChange(options: CadPdfOptions): void;
  onExport(): void;
}

function Choice<T extends string>({ label, value, choices, onChange }: { label: string; value: T; choices: [T, string][]; onChange(value: T): void }) {
  return (
    <label>
      {label}
      <select value={value} onChange={(event) => onChange(event.target.value as T)}>
        {choices.map(([choice, text]) => (
          <option key={choice} value={choice}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

export function CadPdfPanel({ t, options, onChange, onExport }: CadPdfPanelProps) {
  return (
    <div className="tiru-cad-panel tiru-cad-pdf">
      <Choice label={t('cadPdfRange')} value={options.range} choices={RANGES.map(([v, key]) => [v, t(key)])} onChange={(range) => onChange({ ...options, range })} />
      <Choice label={t('cadPdfPaper')} value={options.paper} choices={PAPERS.map((p) => [p, p])} onChange={(paper) => onChange({ ...options, paper })} />
      <Choice label={t('cadPdfColor')} value={options.colour} choices={COLOURS.map(([v, key]) => [v, t(key)])} onChange={(colour) => onChange({ ...options, colour })} />
      <p>{t('cadPdfNote')}</p>
      <button type="button" onClick={onExport}>
        {t('cadPdfGo')}
      </button>
    </div>
  );
}
