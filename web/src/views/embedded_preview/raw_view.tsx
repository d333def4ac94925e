import { readFileBytes } from '../../bridge/commands/file_commands';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import { findRawPreviewInWorker } from '../../workers/preview/preview_workers';
import type { ViewProps } from '../view_contract';
import { EmbeddedPicture, PreviewFailure } from './embedded_picture';

// A camera RAW file through the largest JPEG preview it carries.
export function RawView(props: ViewProps & { t: Lookup }) {
  const { path, t } = props;
  return (
    <EmbeddedPicture
      {...props}
      view="RawView"
      label="raw"
      icon="📷"
      load={async (signal) => {
        const jpeg = await findRawPreviewInWorker(await readFileBytes(path), { signal });
        if (!jpeg) throw new PreviewFailure('no-preview');
        DebugLog('raw OK:', baseName(path), `preview ${Math.round(jpeg.length / 1024)} KB`);
        return new Blob([jpeg as BlobPart], { type: 'image/jpeg' });
      }}
      notShown="decode-failed"
      failureText={() => t('rawFailed')}
    />
  );
}
