import { readFileBytes } from '../../bridge/commands/file_commands';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import { ArchiveSession } from '../../workers/archive/archive_session';
import type { ViewProps } from '../view_contract';
import { largestImageMember } from './cdr_package';
import { EmbeddedPicture, PreviewFailure } from './embedded_picture';

// A CorelDRAW file through the largest picture its package carries; only that one is unpacked.
export function CdrView(props: ViewProps & { t: Lookup }) {
  const { path, t } = props;
  return (
    <EmbeddedPicture
      {...props}
      view="CdrView"
      label="cdr"
      icon="🎨"
      load={async (signal) => {
        const bytes = await readFileBytes(path);
        const head = String.fromCharCode(...new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength)));
        if (head === 'RIFF') throw new PreviewFailure('too-old');
        if (!head.startsWith('PK')) throw new PreviewFailure('failed');
        const session = new ArchiveSession();
        signal.addEventListener('abort', () => session.close());
        try {
          const listing = await session.open(bytes, baseName(path), 'zip');
          const member = largestImageMember(listing.entries);
          if (!member) throw new PreviewFailure('no-preview');
          const picture = await session.read(member.path);
          DebugLog('cdr preview OK:', baseName(path), `${picture.length} B`);
          return new Blob([picture as BlobPart], { type: member.type });
        } catch (error) {
          throw error instanceof PreviewFailure ? error : new PreviewFailure('failed');
        } finally {
          session.close();
        }
      }}
      notShown="failed"
      failureText={(code) => t(code === 'too-old' ? 'cdrTooOld' : 'cdrFailed')}
    />
  );
}
