import type { TextEncoding } from '../documents/opened_document';
import { fillPlaceholder, type Lookup } from '../i18n/translate';

// Why a text cannot be saved in place.
export function EncodingNotice({ encoding, t }: { encoding: TextEncoding; t: Lookup }) {
  const text =
    encoding === 'binary'
      ? t('binaryReadOnlyNotice')
      : fillPlaceholder(t('encodingReadOnlyNotice'), 'enc', encoding === 'GB18030' ? 'GBK' : encoding);
  return (
    <div className="tiru-notice" role="status" data-tiru-encoding-readonly={encoding}>
      {text}
    </div>
  );
}
