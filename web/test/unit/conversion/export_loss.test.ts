import { describe, expect, test } from 'vitest';
import { checkExportLoss, exportLossTarget, type ExportLossCode } from '../../../src/conversion/export_loss_check';
import { exportLossGate, exportRequestKey, initialExportLossGate, mayProceed, type ExportLossGateState } from '../../../src/conversion/export_loss_gate';

const ADVANCED_TABLE = '<table data-tiru-table="1"><tr><td>a</td></tr></table>';
const LAYOUT = "<div data-tiru-layout = '1' data-tiru-columns=\"2\"><div>a</div></div>";
const INLINE = 'word <span data-tiru-text-color="red">red</span>';

describe('checkExportLoss', () => {
  const cases: [string, string, string, ExportLossCode[]][] = [
    ['advanced table to html', ADVANCED_TABLE, 'html', ['tiru-editability']],
    ['advanced table to txt', ADVANCED_TABLE, 'txt', ['tiru-editability', 'table-geometry']],
    ['advanced table to md', ADVANCED_TABLE, 'md', []],
    ['table flagged 2 is an ordinary table', '<table data-tiru-table="2"></table>', 'text', []],
    ['upper-case table tag with spaces around "="', "<TABLE class=x data-tiru-table = '1'>", 'htm', ['tiru-editability']],
    ['layout columns to text', LAYOUT, 'text', ['tiru-editability', 'layout-columns']],
    ['layout flag on a span is no layout', '<span data-tiru-layout="1"></span>', 'txt', []],
    ['controlled inline to text', INLINE, 'txt', ['tiru-editability', 'inline-appearance']],
    ['inline attribute name without "=" is prose', 'the data-tiru-format attribute', 'txt', []],
    ['everything to text, in code order', `${LAYOUT}\n${ADVANCED_TABLE}\n${INLINE}`, 'txt', ['tiru-editability', 'inline-appearance', 'table-geometry', 'layout-columns']],
    ['plain Markdown', '# Title\n\n| a |\n|---|\n| 1 |', 'html', []],
  ];
  test.each(cases)('%s', (_name, markdown, extension, losses) => {
    const target = exportLossTarget(extension);
    expect(target).not.toBeNull();
    expect(checkExportLoss(markdown, target!).losses).toEqual(losses);
  });

  test.each(['docx', 'pdf', 'png', '__proto__', 'toString'])('%s is not checked', (extension) => {
    expect(exportLossTarget(extension)).toBeNull();
  });

  test('the report names what it found', () => {
    expect(checkExportLoss(`${INLINE}\n${LAYOUT}`, 'markdown')).toEqual({
      target: 'markdown',
      hasControlledInline: true,
      hasAdvancedTable: false,
      hasPersistentLayout: true,
      losses: [],
    });
  });
});

describe('the loss confirmation', () => {
  const request = (revision: number, extension = 'html', losses: ExportLossCode[] = ['tiru-editability']) => ({
    type: 'requested' as const,
    request: { requestKey: exportRequestKey('doc-1', revision, extension), extension, presetPath: null, losses },
  });
  const run = (events: Parameters<typeof exportLossGate>[1][], state: ExportLossGateState = initialExportLossGate) => events.reduce(exportLossGate, state);

  test('a lossy request asks first; continuing lets the same request through once', () => {
    const asked = run([request(3)]);
    expect(mayProceed(asked)).toBe(false);
    expect(asked.dialog?.requestKey).toBe('doc-1:3:html');
    const confirmed = run([{ type: 'continued' }], asked);
    expect(confirmed).toEqual({ confirmedKey: 'doc-1:3:html', dialog: null });
    const again = run([request(3)], confirmed);
    expect(mayProceed(again)).toBe(true);
    expect(again.confirmedKey).toBeNull();
    // Confirming covered one conversion only.
    expect(mayProceed(run([request(3)], again))).toBe(false);
  });

  const askedAgain: [string, Parameters<typeof exportLossGate>[1]][] = [
    ['an edit raised the revision', request(4)],
    ['another target', request(3, 'txt', ['tiru-editability', 'table-geometry'])],
  ];
  test.each(askedAgain)('after confirming, %s asks again', (_name, next) => {
    const confirmed = run([request(3), { type: 'continued' }]);
    expect(mayProceed(run([next], confirmed))).toBe(false);
  });

  test('a request without losses never asks', () => {
    expect(mayProceed(run([request(1, 'md', [])]))).toBe(true);
  });

  test.each(['cancelled', 'documentLeft'] as const)('%s closes the dialog without confirming', (type) => {
    const closed = run([request(3), { type }]);
    expect(closed).toEqual({ confirmedKey: null, dialog: null });
    expect(mayProceed(run([request(3)], closed))).toBe(false);
  });
});
