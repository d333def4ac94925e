// The agent's two small request files: "app-request.json" (convert the open document, jump to a page) and
// "shot-request.json" (a screenshot). Each distinct `at` is handled once, within a minute of now.
import { parseRecord, parseTime, type DataFolderAccess } from './agent_files';
import { isNativeAbsolutePath } from './ui_control_request';
import { PAGE_GROUPS } from './page_context';
import { baseName, extensionOf, folderOf } from '../documents/paths';
import { errorText } from '../bridge/command_error';

export const APP_REQUEST_FILE = 'app-request.json';
export const APP_RESULT_FILE = 'app-result.json';
export const SHOT_REQUEST_FILE = 'shot-request.json';
export const SHOT_LATEST_FILE = 'shot-latest.txt';
export const APP_POLL_MS = 1_500;
export const REQUEST_WINDOW_MS = 60_000;

export const NO_DOCUMENT_TO_CONVERT = 'Tiru 里还没打开文件——先 tiru open 一次再转';
export const NO_PAGES = '当前画面没有分页（图片、3D、纯文本这类本来就没有页）';

export type AppRequest =
  | { at: string; op: 'convert'; to: string; out: string; open: boolean }
  | { at: string; op: 'goto'; page: number };

export interface AppOutcome {
  ok: boolean;
  detail: string;
}

// The request's `at` when it is new and inside the window; else null.
function freshTime(record: Record<string, unknown> | null, now: number, lastAt: string | null): string | null {
  if (!record || typeof record.at !== 'string' || record.at === lastAt) return null;
  const time = parseTime(record.at);
  return time !== null && Math.abs(now - time) <= REQUEST_WINDOW_MS ? record.at : null;
}

export function parseAppRequest(text: string, now: number, lastAt: string | null): AppRequest | null {
  const record = parseRecord(text);
  const at = freshTime(record, now, lastAt);
  if (at === null || !record) return null;
  if (record.op === 'convert') {
    const to = typeof record.to === 'string' ? record.to.replace(/^\./, '').toLowerCase() : '';
    if (to === '' || !isNativeAbsolutePath(record.out)) return null;
    return { at, op: 'convert', to, out: record.out, open: record.open === true };
  }
  if (record.op === 'goto' && typeof record.page === 'number' && Number.isFinite(record.page) && record.page >= 1) {
    return { at, op: 'goto', page: Math.floor(record.page) };
  }
  return null;
}

export function parseShotRequest(text: string, now: number, lastAt: string | null): { at: string; scope: 'full' | 'selection' } | null {
  const record = parseRecord(text);
  const at = freshTime(record, now, lastAt);
  if (at === null || !record) return null;
  return { at, scope: record.scope === 'full' ? 'full' : 'selection' };
}

export function appResultText(request: AppRequest, outcome: AppOutcome): string {
  return JSON.stringify({ at: request.at, op: request.op, ok: outcome.ok, detail: outcome.detail }, null, 2);
}

export const convertedDetail = (to: string, out: string) => `已转成 ${to}：${out}`;

// Scrolls the n-th page of the first paged group that shows any page into view.
export function pageJump(n: number, doc: Document = document): AppOutcome {
  for (const selector of PAGE_GROUPS) {
    const pages = [...doc.querySelectorAll(selector)];
    if (!pages.some((page) => page.getBoundingClientRect().height > 0)) continue;
    if (n > pages.length) return { ok: false, detail: `这个文件只有 ${pages.length} 页，跳不到第 ${n} 页` };
    pages[n - 1]!.scrollIntoView({ behavior: 'smooth', block: 'start' });
    return { ok: true, detail: `已跳到第 ${n} 页（共 ${pages.length} 页）` };
  }
  return { ok: false, detail: NO_PAGES };
}

export interface ConvertTargetFacts {
  out: string;
  to: string;
  documentPath: string;
  dataFolder: string;
  outExists: boolean;
}

const samePath = (a: string, b: string) => a.replace(/[\\/]+$/, '') === b.replace(/[\\/]+$/, '');

// An agent's conversion writes only a new file of the asked format outside the data folder; the reason
// otherwise, null when the target is fine.
export function convertTargetRefusal(facts: ConvertTargetFacts): string | null {
  const { out, to } = facts;
  if (baseName(out) === '' || extensionOf(out) !== to) return `输出文件「${baseName(out)}」的扩展名不是 .${to}，没有转换`;
  if (samePath(out, facts.documentPath)) return '输出路径就是当前打开的文件，转换不会覆盖它';
  if (samePath(folderOf(out), facts.dataFolder)) return '输出路径在 Tiru 的数据文件夹里，转换不往那里写';
  if (facts.outExists) return `「${out}」已经存在，转换只写新文件，没有覆盖它；请换一个文件名`;
  return null;
}

export interface AgentRequestDeps {
  files: DataFolderAccess;
  now(): number;
  hasDocument(): boolean;
  // Answers the success detail; throws with the reason otherwise.
  convert(request: Extract<AppRequest, { op: 'convert' }>): Promise<string>;
  jump(page: number): AppOutcome;
  screenshot(scope: 'full' | 'selection'): Promise<string>;
}


// Both polls; a read failure skips the round, a write failure is ignored.
export class AgentRequestPoll {
  private lastAppAt: string | null = null;
  private lastShotAt: string | null = null;

  constructor(private readonly deps: AgentRequestDeps) {}

  async pollApp(): Promise<void> {
    let text: string;
    try {
      text = await this.deps.files.read(APP_REQUEST_FILE);
    } catch {
      return;
    }
    const request = parseAppRequest(typeof text === 'string' ? text : '', this.deps.now(), this.lastAppAt);
    if (!request) return;
    this.lastAppAt = request.at;
    const outcome = await this.answer(request);
    await this.deps.files.write(APP_RESULT_FILE, appResultText(request, outcome)).catch(() => undefined);
  }

  private async answer(request: AppRequest): Promise<AppOutcome> {
    if (request.op === 'goto') return this.deps.jump(request.page);
    if (!this.deps.hasDocument()) return { ok: false, detail: NO_DOCUMENT_TO_CONVERT };
    try {
      return { ok: true, detail: await this.deps.convert(request) };
    } catch (error) {
      return { ok: false, detail: errorText(error) };
    }
  }

  async pollShot(): Promise<void> {
    let text: string;
    try {
      text = await this.deps.files.read(SHOT_REQUEST_FILE);
    } catch {
      return;
    }
    const request = parseShotRequest(typeof text === 'string' ? text : '', this.deps.now(), this.lastShotAt);
    if (!request) return;
    this.lastShotAt = request.at;
    let answer: string;
    try {
      answer = await this.deps.screenshot(request.scope);
    } catch (error) {
      answer = `ERROR: ${errorText(error)}`;
    }
    await this.deps.files.write(SHOT_LATEST_FILE, answer).catch(() => undefined);
  }
}
