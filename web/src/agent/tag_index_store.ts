import type { FileMeta } from '../bridge/commands/records';
import { Store } from '../documents/store';
import { emptyTagIndex, moveTags, readTagFileText, setTags, tagIndexText, tagsOf, type TagIndexFile } from './tag_index';

export const TAG_FILE = 'tags.json';
export const DAMAGED_TAG_FILE = 'tags.bad.json';
export const TAG_POLL_MS = 3000;

export interface TagIndexDeps {
  readAppData(name: string): Promise<string>;
  writeAppData(name: string, content: string): Promise<unknown>;
  statFiles(paths: string[]): Promise<FileMeta[]>;
  log(...values: unknown[]): void;
}

// `asideKept`: the damaged text is safe in "tags.bad.json", so the file may be written over.
type FreshRead = { index: TagIndexFile } | { damaged: true; asideKept: boolean } | { failed: true };

// The index on screen and the file it comes from. A damaged file never costs a tag: the last
// good index stays shown, the damaged text is set aside once in "tags.bad.json", and every
// write starts from the file as it is now, so an agent's recent edit is kept.
export class TagIndexStore {
  readonly shown = new Store<{ index: TagIndexFile }>({ index: emptyTagIndex() });
  // Whether the shown index came from a good file (or from a missing or empty one).
  private known = false;
  private writing = 0;
  private setAside: string | null = null;
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly deps: TagIndexDeps) {}

  index = (): TagIndexFile => this.shown.get().index;

  // Read at once, every 3 s and whenever the window gains focus.
  watch(target: Pick<Window, 'addEventListener' | 'removeEventListener'> = window): () => void {
    const reload = () => void this.reload();
    reload();
    const timer = setInterval(reload, TAG_POLL_MS);
    target.addEventListener('focus', reload);
    return () => {
      clearInterval(timer);
      target.removeEventListener('focus', reload);
    };
  }

  // The periodic re-read: skipped while the page writes; shown only when the text differs.
  async reload(): Promise<void> {
    if (this.writing > 0) return;
    const fresh = await this.readFresh();
    if (this.writing > 0 || !('index' in fresh)) return;
    this.known = true;
    if (tagIndexText(fresh.index) !== tagIndexText(this.index())) this.shown.update({ index: fresh.index });
  }

  async setTags(paths: readonly string[], tags: readonly string[]): Promise<boolean> {
    const facts = await this.stat(paths);
    return this.change((index) => setTags(index, paths, tags, facts));
  }

  // A rename or move made in the program: the tags go to the new path.
  async follow(from: string, to: string): Promise<void> {
    if (tagsOf(this.index(), from).length === 0) return;
    const facts = await this.stat([to]);
    await this.change((index) => moveTags(index, from, to, facts));
  }

  // Changes run one after another, each on the file read just before it is written.
  change(apply: (index: TagIndexFile) => TagIndexFile): Promise<boolean> {
    this.writing++;
    const run = this.queue.then(async () => {
      try {
        const fresh = await this.readFresh();
        const mayReplace = 'index' in fresh || ('damaged' in fresh && fresh.asideKept && this.known);
        const base = 'index' in fresh ? fresh.index : mayReplace ? this.index() : null;
        const next = apply(base ?? this.index());
        this.shown.update({ index: next });
        if (base === null) {
          this.deps.log('[tags] tags.json 无法读取或已损坏，且没有可用的旧索引：这次改动没有写入');
          return false;
        }
        this.known = true;
        return await this.deps.writeAppData(TAG_FILE, tagIndexText(next)).then(
          () => true,
          (error: unknown) => {
            this.deps.log('[tags] 写入失败', error);
            return false;
          },
        );
      } finally {
        this.writing--;
      }
    });
    this.queue = run.catch(() => undefined);
    return run;
  }

  private async stat(paths: readonly string[]): Promise<FileMeta[]> {
    if (paths.length === 0) return [];
    return this.deps.statFiles([...paths]).catch((error: unknown) => {
      this.deps.log('[tags] stat 失败', error);
      return [];
    });
  }

  private async readFresh(): Promise<FreshRead> {
    let text: string;
    try {
      text = await this.deps.readAppData(TAG_FILE);
    } catch (error) {
      this.deps.log('[tags] 读取失败，保留当前索引', error);
      return { failed: true };
    }
    const reading = readTagFileText(text);
    if (reading.state === 'index') return { index: reading.index };
    return { damaged: true, asideKept: await this.setDamagedAside(reading.text) };
  }

  // Once per damaged text, so the copy of the first damage is not replaced by the same again.
  private async setDamagedAside(text: string): Promise<boolean> {
    if (this.setAside === text) return true;
    this.deps.log('[tags] tags.json 已损坏，原文另存为 tags.bad.json，继续使用上次的索引');
    return this.deps.writeAppData(DAMAGED_TAG_FILE, text).then(
      () => {
        this.setAside = text;
        return true;
      },
      (error: unknown) => {
        this.deps.log('[tags] tags.bad.json 写入失败', error);
        return false;
      },
    );
  }
}
