import type { OpenReports } from '../documents/document_context';
import { sendTelemetry } from '../settings/telemetry/telemetry';
import { classifyError, extensionOf } from '../settings/telemetry/telemetry_event';

// Opens, failed reads and text saves as usage statistics; nothing leaves unless the user switched them on.
export const openReports: OpenReports = {
  opened: (kind, via) => void sendTelemetry('open', { fmt: kind, via }),
  openFailed: (kind, path, error, binary) =>
    void sendTelemetry('open_fail', binary ? { fmt: kind, err: 'unsupported', ext: extensionOf(path) } : { fmt: kind, err: classifyError(error) }),
};

export const reportEdited = (kind: string): void => void sendTelemetry('edit', { fmt: kind });
