// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { expect, test } from 'vitest';
import { ExportLossDialog } from '../../../src/conversion/export_loss_dialog';
import { translate } from '../../../src/i18n/translate';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

test('the dialog names each loss and answers its two buttons', async () => {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  const answers: string[] = [];
  await act(async () =>
    root.render(
      createElement(ExportLossDialog, {
        losses: ['tiru-editability', 'table-geometry'],
        t: translate('en'),
        onContinue: () => answers.push('continue'),
        onCancel: () => answers.push('cancel'),
      }),
    ),
  );
  const dialog = host.querySelector('[data-tiru-export-loss-preview="1"]')!;
  expect(dialog.getAttribute('role')).toBe('dialog');
  expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent).toBe('This format downgrades some advanced features');
  expect([...dialog.querySelectorAll('li')].map((item) => item.textContent)).toEqual([
    'Other tools cannot continue editing the Tiru advanced model',
    'Advanced table geometry and cell styling are linearized in reading order',
  ]);
  const buttons = [...dialog.querySelectorAll('button')];
  expect(buttons.map((button) => button.textContent)).toEqual(['Cancel', 'Continue export']);
  buttons.forEach((button) => button.click());
  expect(answers).toEqual(['cancel', 'continue']);
  await act(async () => root.unmount());
});
