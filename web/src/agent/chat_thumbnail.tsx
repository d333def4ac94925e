import { useEffect, useState } from 'react';
import { readChatImage } from '../bridge/commands';
import { chatImageName } from './chat_compose';

// One image of a message, read from the data folder's "chat-images" by its name only; nothing when unreadable.
export function ChatThumbnail({ path, alt }: { path: unknown; alt: string }) {
  const [url, setUrl] = useState<string | null>(null);
  const name = chatImageName(path);
  useEffect(() => {
    if (name === null) return;
    let live = true;
    let made: string | null = null;
    readChatImage(name)
      .then((bytes) => {
        if (!live) return;
        made = URL.createObjectURL(new Blob([bytes]));
        setUrl(made);
      })
      .catch(() => undefined);
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [name]);
  if (url === null) return null;
  return <img className="tiru-agent-thumb" src={url} alt={alt} style={{ maxWidth: 120, maxHeight: 90 }} />;
}
