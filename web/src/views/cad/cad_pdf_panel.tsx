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

export function CadPdfPanel({ t, options, onChange, onExport }: CadPdfPanelProps) {
  return (
    <div className="tiru-cad-panel tiru-cad-pdf">
      <label>
        {t('cadPdfRange')}
        <select value={options.range} onChange={(event) => onChange({ ...options, range: event.target.value as CadPdfOptions['range'] })}>
          {RANGES.map(([value, key]) => (
            <option key={value} value={value}>
              {t(key)}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t('cadPdfPaper')}
        <select value={options.paper} onChange={(event) => onChange({ ...options, paper: event.target.value as CadPdfOptions['paper'] })}>
          {PAPERS.map((paper) => (
            <option key={paper} value={paper}>
              {paper}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t('cadPdfColor')}
        <select value={options.colour} onChange={(event) => onChange({ ...options, colour: event.target.value as CadPdfOptions['colour'] })}>
          {COLOURS.map(([value, key]) => (
            <option key={value} value={value}>
              {t(key)}
            </option>
          ))}
        </select>
      </label>
      <p>{t('cadPdfNote')}</p>
      <button type="button" onClick={onExport}>
        {t('cadPdfGo')}
      </button>
    </div>
  );
}
