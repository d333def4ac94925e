import { assetUrl } from '../../bridge/asset_url';
import { readHeicPreview } from '../../bridge/commands/doc_commands';
import type { Lookup } from '../../i18n/translate';
import { withRevision } from '../html/html_references';
import type { ViewProps } from '../view_contract';
import { EmbeddedPicture, PreviewFailure } from './embedded_picture';
import { errorText } from '../../bridge/command_error';

export const HEIC_FAILED = 'HEIC decode failed';

const isWindowsPath = (path: string) => /^[A-Za-z]:/.test(path) || path.startsWith('\\\\');

// The engine's own decoder first; a JPEG made natively only when that cannot show the file.
export function HeicView(props: ViewProps & { t: Lookup }) {
  const { path, generation, t } = props;
  const windows = isWindowsPath(path);
  return (
    <EmbeddedPicture
      {...props}
      view="HeicView"
      label="heic"
      icon="🖼️"
      // The revision keeps the engine from showing a cached copy after the file changed.
      load={async () => withRevision(assetUrl(path), generation)}
      retry={async () => {
        try {
          return new Blob([await readHeicPreview(path)], { type: 'image/jpeg' });
        } catch (error) {
          throw new PreviewFailure(`${HEIC_FAILED}: ${errorText(error)}`);
        }
      }}
      retryingText={t('nativeImageLoading')}
      notShown={HEIC_FAILED}
      failureText={() => (windows ? `${t('heicWinFailed')} · ${t('heicWinHint')}` : t('heicFailed'))}
    />
  );
}
