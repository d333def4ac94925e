import type { DownloadEvent, UpdateHandle } from '../../bridge/commands';
import { isNetworkFailure, updateClassText } from './update_error_class';

export const BACKGROUND_CHECK_MS = 21_600_000;
export const RETRY_WAITS_MS = [900, 2_400] as const;
export const PROXY_CHECK_TIMEOUT_MS = 20_000;
export const LATEST_MESSAGE_MS = 4_000;
export const WEBSITE_URL = 'https://quob.example/harnic-tiru/';

const MIB = 1024 * 1024;

export interface UpdaterDeps {
  // False outside the program (no native bridge).
  inApp(): boolean;
  check(options: { proxy?: string; timeout?: number }): Promise<UpdateHandle | null>;
  // Answers the id of the downloaded package.
  download(rid: number, onEvent: (event: DownloadEvent) => void): Promise<number>;
  install(rid: number, bytesRid: number): Promise<unknown>;
  release(rid: number): Promise<unknown>;
  // Asks the window's close answer first; false when the user kept the program running.
  restart(): Promise<boolean>;
  systemProxies(): Promise<unknown>;
  sleep(ms: number): Promise<void>;
  now(): number;
  log(...values: unknown[]): void;
}

// A percentage, or null while the size is unknown.
export type ProgressListener = (percent: number | null) => void;

export type UpdateCheckResult = { status: 'update'; download: UpdateDownload } | { status: 'latest' } | { status: 'error' };

const seconds = (ms: number) => (ms / 1000).toFixed(1);
const kilobytes = (bytes: number) => `${Math.round(bytes / 1024)}KB`;

// One per offered version: every caller joins the same download and its bytes are kept.
export class UpdateDownload {
  readonly version: string;
  readonly currentVersion: string;
  private readonly listeners = new Set<ProgressListener>();
  private running: Promise<number> | null = null;
  private bytesRid: number | null = null;
  private installed = false;

  constructor(
    private readonly handle: UpdateHandle,
    private readonly deps: UpdaterDeps,
  ) {
    this.version = handle.version;
    this.currentVersion = handle.currentVersion;
  }

  get downloaded(): boolean {
    return this.bytesRid !== null;
  }

  async download(listener?: ProgressListener): Promise<void> {
    if (listener) this.listeners.add(listener);
    try {
      if (this.bytesRid !== null) return;
      this.running ??= this.attempts();
      try {
        this.bytesRid = await this.running;
      } catch (error) {
        this.running = null;
        throw error;
      }
      this.tell(100);
    } finally {
      if (listener) this.listeners.delete(listener);
    }
  }

  async install(listener?: ProgressListener): Promise<void> {
    const { deps } = this;
    try {
      await this.download(listener);
      if (!this.installed) {
        deps.log('[UPD] 开始安装');
        await deps.install(this.handle.rid, this.bytesRid!);
        this.installed = true;
        deps.log('[UPD] 安装成功，准备重启');
      }
      if (await deps.restart()) deps.log('[UPD] 已发出重启');
      else deps.log('[UPD] 用户取消了重启，下次启动时生效');
    } catch (error) {
      const text = updateClassText(error);
      deps.log('[UPD] ❌ 最终失败：', text);
      throw new Error(text);
    }
  }

  private tell(percent: number | null): void {
    for (const listener of this.listeners) listener(percent);
  }

  private async attempts(): Promise<number> {
    for (let attempt = 1; ; attempt++) {
      try {
        return await this.attempt(attempt);
      } catch (error) {
        const text = updateClassText(error);
        const retry = isNetworkFailure(text) && attempt <= RETRY_WAITS_MS.length;
        this.deps.log(`[UPD] 第 ${attempt} 次失败`, text, retry ? '｜准备重试' : '｜不再重试');
        if (!retry) throw error;
        await this.deps.sleep(RETRY_WAITS_MS[attempt - 1]!);
      }
    }
  }

  private attempt(attempt: number): Promise<number> {
    const { deps } = this;
    const began = deps.now();
    let total: number | null = null;
    let received = 0;
    deps.log(`[UPD] 第 ${attempt} 次下载`, this.version, '← 当前', this.currentVersion);
    this.tell(null);
    return deps.download(this.handle.rid, (event) => {
      if (event.event === 'Started') {
        total = event.data.contentLength ?? null;
        deps.log('[UPD] 连上了，总大小 =', total ?? '未知');
      } else if (event.event === 'Progress') {
        const before = received;
        received += event.data.chunkLength;
        this.tell(total ? Math.min(99, Math.floor((received * 100) / total)) : null);
        if (Math.floor(received / MIB) > Math.floor(before / MIB)) {
          deps.log('[UPD] 已下载', kilobytes(received), '用时', seconds(deps.now() - began));
        }
      } else {
        deps.log('[UPD] 下载完成，共', kilobytes(received), '用时', seconds(deps.now() - began));
      }
    });
  }
}

// The page's side of updating: checks (directly, then through the system's proxies) and the
// controller of the version on offer.
export class UpdaterFlow {
  private kept: UpdateDownload | null = null;

  constructor(private readonly deps: UpdaterDeps) {}

  log(...values: unknown[]): void {
    this.deps.log(...values);
  }

  async checkForUpdate(): Promise<UpdateCheckResult> {
    const { deps } = this;
    if (!deps.inApp()) return { status: 'error' };
    try {
      const handle = await this.checkDirectThenProxied();
      if (handle === null) {
        deps.log('updater: up to date');
        return { status: 'latest' };
      }
      deps.log('updater: available', handle.version, `(cur ${handle.currentVersion})`);
      if (this.kept?.version !== handle.version) this.kept = new UpdateDownload(handle, deps);
      else void deps.release(handle.rid).catch(() => undefined);
      return { status: 'update', download: this.kept };
    } catch (error) {
      deps.log('updater: check failed:', updateClassText(error));
      return { status: 'error' };
    }
  }

  private async checkDirectThenProxied(): Promise<UpdateHandle | null> {
    const { deps } = this;
    try {
      return await deps.check({});
    } catch (direct) {
      let lastError: unknown = direct;
      let last = updateClassText(direct);
      if (!isNetworkFailure(last)) throw direct;
      for (const proxy of await this.proxies()) {
        deps.log('updater: 直连检查失败，改走系统代理', proxy, '｜', last);
        try {
          return await deps.check({ proxy, timeout: PROXY_CHECK_TIMEOUT_MS });
        } catch (error) {
          lastError = error;
          last = updateClassText(error);
          if (!isNetworkFailure(last)) break;
        }
      }
      throw lastError;
    }
  }

  private async proxies(): Promise<string[]> {
    const answer = await this.deps.systemProxies().catch(() => null);
    return Array.isArray(answer) ? answer.filter((proxy): proxy is string => typeof proxy === 'string' && proxy !== '') : [];
  }
}
