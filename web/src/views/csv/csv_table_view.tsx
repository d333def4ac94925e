import { useMemo, useRef, useState } from 'react';
import { extensionOf } from '../../documents/paths';
import { fillPlaceholders, type Lookup } from '../../i18n/translate';
import { useReadyNextFrame } from '../ready_next_frame';
import { useViewScrollRestore } from '../scroll_restore';
import { COPY_SKIP_ATTRIBUTE, useReadingCopy } from '../reading_copy';
import { canvasMeasure, columnCount, columnWidths } from './csv_columns';
import { buildRowIndex, clampPageStart, csvLayout, PAGE_SIZE, parseRow, rowPages, rowText } from './csv_layout';
import './csv_table.css';

export interface CsvTableViewProps {
  text: string;
  path: string;
  zoom?: number;
  t: Lookup;
  onReady?(): void;
}

const TOOLTIP_FROM = 12;

// CSV and TSV text as a table of the header and one page of body rows.
export function CsvTableView({ text, path, zoom = 1, t, onReady }: CsvTableViewProps) {
  const scrollArea = useRef<HTMLDivElement>(null);
  useViewScrollRestore(path, scrollArea);
  const [pageStart, setPageStart] = useState(0);

  const { layout, index } = useMemo(() => {
    const layout = csvLayout(text, extensionOf(path));
    return { layout, index: buildRowIndex(text, layout) };
  }, [text, path]);
  const bodyRows = Math.max(0, index.count - 1);
  const start = clampPageStart(pageStart, bodyRows);

  const { header, rows, widths } = useMemo(() => {
    const header = index.count > 0 ? parseRow(rowText(text, index, 0), layout.delimiter) : [];
    const rows: string[][] = [];
    for (let row = start + 1; row <= Math.min(bodyRows, start + PAGE_SIZE); row++) {
      rows.push(parseRow(rowText(text, index, row), layout.delimiter));
    }
    return { header, rows, widths: columnWidths(header, rows, canvasMeasure(document)) };
  }, [text, index, layout, start, bodyRows]);

  useReadingCopy(scrollArea);
  useReadyNextFrame(onReady, [text]);

  const columns = columnCount(header, rows);
  const showPage = (next: number) => {
    setPageStart(next);
    scrollArea.current?.scrollTo({ top: 0 });
  };
  const pages = rowPages(bodyRows);

  return (
    <div
      className="tiru-csv-view"
      data-tiru-view="CsvTableView"
      data-tiru-csv-table={layout.delimiter === '\t' ? 'tab' : layout.delimiter}
    >
      {bodyRows > PAGE_SIZE && (
        <div className="tiru-csv-pager">
          <button type="button" disabled={start === 0} onClick={() => showPage(start - PAGE_SIZE)}>
            {t('sheetPreviousRows')}
          </button>
          <select aria-label={t('sheetRowRange')} value={start} onChange={(event) => showPage(Number(event.target.value))}>
            {pages.map((page) => (
              <option key={page.start} value={page.start}>
                {fillPlaceholders(t('sheetRowsRange'), { start: page.start + 1, end: page.end, total: bodyRows })}
              </option>
            ))}
          </select>
          <button type="button" disabled={start + PAGE_SIZE >= bodyRows} onClick={() => showPage(start + PAGE_SIZE)}>
            {t('sheetNextRows')}
          </button>
        </div>
      )}
      <div className="tiru-csv-scroll" ref={scrollArea} style={zoom !== 1 ? { zoom } : undefined}>
        <table
          className="xlsx-host csv-host"
          style={{ width: widths.reduce((sum, width) => sum + width, 0) }}
        >
          <colgroup>
            {widths.map((width, column) => (
              <col key={column} style={{ width }} />
            ))}
          </colgroup>
          <thead>
            <tr>
              {Array.from({ length: columns }, (_, column) => {
                const value = header[column] ?? '';
                return value === '' ? (
                  <th key={column}>
                    <span className="tiru-csv-unnamed" {...{ [COPY_SKIP_ATTRIBUTE]: '' }}>
                      {fillPlaceholders(t('csvColumnN'), { n: column + 1 })}
                    </span>
                  </th>
                ) : (
                  <th key={column} title={value}>
                    {value}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, rowAt) => (
              <tr key={start + rowAt}>
                {Array.from({ length: columns }, (_, column) => {
                  const value = row[column] ?? '';
                  return (
                    <td key={column} title={value.length > TOOLTIP_FROM ? value : undefined}>
                      {value}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
