import { useEffect, useState } from 'react';
import { readAudioCover, readAudioMeta } from '../../bridge/commands/doc_commands';
import type { AudioMeta } from '../../bridge/commands/records';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';

export interface AudioTags {
  meta: AudioMeta | null;
  // An in-memory URL of the cover picture, released with the view.
  coverUrl: string | null;
}

// The file's tags and cover; a failure leaves the view with the file name only.
export function useAudioTags(path: string): AudioTags {
  const [tags, setTags] = useState<AudioTags>({ meta: null, coverUrl: null });
  useEffect(() => {
    let live = true;
    let coverUrl: string | null = null;
    setTags({ meta: null, coverUrl: null });
    void (async () => {
      try {
        const meta = await readAudioMeta(path);
        if (meta.hasCover) {
          const cover = await readAudioCover(path);
          if (cover.byteLength > 0) coverUrl = URL.createObjectURL(new Blob([cover], { type: meta.coverMime ?? '' }));
        }
        if (live) setTags({ meta, coverUrl });
      } catch (error) {
        DebugLog('audio meta skipped:', baseName(path), String(error));
      }
    })();
    return () => {
      live = false;
      if (coverUrl) URL.revokeObjectURL(coverUrl);
    };
  }, [path]);
  return tags;
}
