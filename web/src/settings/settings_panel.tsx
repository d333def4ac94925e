import type { SettingsContext } from './settings_context';
import { SETTINGS_ROWS, type SettingsRow } from './settings_rows';

// The settings menu: the rows that apply, in their order.
export function SettingsPanel({ context, rows = SETTINGS_ROWS }: { context: SettingsContext; rows?: readonly SettingsRow[] }) {
  const shown = rows.filter((row) => row.shown?.(context) ?? true).sort((a, b) => a.order - b.order);
  return (
    <div className="tiru-settings" data-tiru-settings="">
      {shown.map((row) => (
        <div key={row.id} data-tiru-settings-row={row.id}>
          {row.render(context)}
        </div>
      ))}
    </div>
  );
}
