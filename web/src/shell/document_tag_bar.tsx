import { useEffect, useRef, useState } from 'react';
import './sidebar.css';
import { cleanTags, splitTagText, tagsOf, tagSuggestions, type TagIndexFile } from '../agent/tag_index';
import { baseName } from '../documents/paths';
import { fillPlaceholders, type Lookup } from '../i18n/translate';

const SHOWN_TAGS = 3;
const SUGGESTIONS = 5;

export interface DocumentTagBarProps {
  path: string;
  tags: TagIndexFile;
  t: Lookup;
  setTags(path: string, tags: string[]): void;
}

// The open document's tags above it: remove one, or add some by typing.
export function DocumentTagBar({ path, tags, t, setTags }: DocumentTagBarProps) {
  const [all, setAll] = useState(false);
  const [adding, setAdding] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  const current = tagsOf(tags, path);
  useEffect(() => {
    setAll(false);
    setAdding(false);
  }, [path]);
  useEffect(() => {
    if (adding) field.current?.focus();
  }, [adding]);

  const add = (extra: string[]) => {
    if (extra.length > 0) setTags(path, cleanTags([...current, ...extra]));
  };
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) add(splitTagText(field.current?.value ?? ''));
    setAdding(false);
  };
  const shown = all ? current : current.slice(0, SHOWN_TAGS);
  return (
    <div className="tiru-tag-bar" data-tiru-tag-bar="">
      <span aria-hidden="true">#</span>
      {shown.map((tag) => (
        <span key={tag} className="tiru-chip">
          {tag}
          <button type="button" title={t('removeTag')} aria-label={`remove-tag-${tag}`} onClick={() => setTags(path, current.filter((other) => other !== tag))}>
            ✕
          </button>
        </span>
      ))}
      {!all && current.length > SHOWN_TAGS && (
        <button type="button" className="tiru-tag-more" onClick={() => setAll(true)}>
          {fillPlaceholders(t('moreTags'), { n: current.length - SHOWN_TAGS })}
        </button>
      )}
      {adding ? (
        <>
          <input
            ref={field}
            style={{ width: 150 }}
            placeholder={t('newTagPlaceholder')}
            aria-label={t('addTag')}
            onBlur={() => finish(true)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) finish(true);
              else if (event.key === 'Escape') finish(false);
            }}
          />
          {tagSuggestions(tags, { path, name: baseName(path) })
            .slice(0, SUGGESTIONS)
            .map((tag) => (
              <button key={tag} type="button" className="tiru-tag-suggestion" onMouseDown={(event) => event.preventDefault()} onClick={() => add([tag])}>
                {tag}
              </button>
            ))}
        </>
      ) : (
        <button
          type="button"
          title={t('addTag')}
          aria-label={t('addTag')}
          onClick={() => {
            done.current = false;
            setAdding(true);
          }}
        >
          +
        </button>
      )}
    </div>
  );
}
