import { readFileBytes } from '../../bridge/commands/file_commands';
import type { Lookup } from '../../i18n/translate';
import { decodePsdInWorker, type Composite } from '../../workers/preview/preview_workers';
import type { ViewProps } from '../view_contract';
import { EmbeddedPicture, PreviewFailure } from './embedded_picture';

function compositePng(composite: Composite): Promise<Blob> {
  const canvas = document.createElement('canvas');
  canvas.width = composite.width;
  canvas.height = composite.height;
  const context = canvas.getContext('2d');
  if (!context) throw new PreviewFailure('no canvas');
  context.putImageData(new ImageData(composite.pixels as Uint8ClampedArray<ArrayBuffer>, composite.width, composite.height), 0, 0);
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new PreviewFailure('toBlob returned null'))), 'image/png'),
  );
}

// The composite picture a Photoshop file saves beside its layers.
export function PsdView(props: Omit<ViewProps, 'onReady' | 'onReadyError'> & { t: Lookup }) {
  const { path, t } = props;
  return (
    <EmbeddedPicture
      {...props}
      view="PsdView"
      label="psd"
      icon="🖼️"
      load={async (signal) => {
        const composite = await decodePsdInWorker(await readFileBytes(path), { signal });
        if (!composite) throw new PreviewFailure('no-composite');
        return compositePng(composite);
      }}
      notShown="psd-display-failed"
      failureText={() => t('psdFailed')}
    />
  );
}
