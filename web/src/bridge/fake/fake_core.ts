import type { DefaultOpenStatus, LinkPage } from '../commands/records';
import { FakeFileSystem } from './fake_file_system';

export interface FakeCoreOptions {
  // The data folder, as TIRU_HOME would name it; null stands for "no home folder".
  dataDir?: string | null;
  // The application-support folder (snapshots live below it).
  supportDir?: string;
  // Milliseconds since the Unix epoch.
  nowMs?: () => number;
  hostTelemetryPlatform?: string;
  physicalMemoryBytes?: number | null;
}

// The state behind the fake commands: files, the system's hand-overs and what the page asked of the system.
export class FakeCore {
  readonly fs: FakeFileSystem;
  readonly dataDir: string | null;
  readonly supportDir: string;
  readonly nowMs: () => number;
  readonly hostTelemetryPlatform: string;
  readonly physicalMemoryBytes: number | null;

  pendingOpen: string[] = [];
  menuLabels: unknown = null;
  agentWindowOpen = false;
  titlebarDark: boolean | null = null;
  // The save panel's next answer: a path, or null for "cancelled".
  saveDialogAnswer: string | null = null;
  // The desktop's defaults for the default-application dialog; none can change by default.
  defaultOpen: DefaultOpenStatus = { mode: 'none', groups: [] };
  // Where usage statistics would go (none, as in a default build) and the bodies sent there.
  statisticsEndpoint: string | null = null;
  readonly statisticsSent: string[] = [];
  // Linked pages the fake can fetch, by address; any other address fails as unreachable.
  readonly linkPages = new Map<string, LinkPage>();
  readonly revealed: string[] = [];
  readonly openedExternally: string[] = [];
  // Native events the commands send to every window; the bridge delivers them.
  emit: (event: string, payload: unknown) => void = () => undefined;

  private lastSnapshotNanos = 0n;

  constructor(options: FakeCoreOptions = {}) {
    this.nowMs = options.nowMs ?? (() => Date.now());
    this.fs = new FakeFileSystem(this.nowMs);
    this.fs.makeDirs('/tmp');
    this.dataDir = options.dataDir === undefined ? '/home/user/.tiru' : options.dataDir;
    this.supportDir = options.supportDir ?? '/home/user/.local/share/com.quob.harnicvelt';
    this.hostTelemetryPlatform = options.hostTelemetryPlatform ?? 'linux';
    this.physicalMemoryBytes = options.physicalMemoryBytes === undefined ? 16 * 2 ** 30 : options.physicalMemoryBytes;
  }

  // Nanoseconds since the epoch, never twice the same.
  snapshotNanos(): bigint {
    const now = BigInt(Math.max(0, Math.floor(this.nowMs()))) * 1_000_000n;
    this.lastSnapshotNanos = now > this.lastSnapshotNanos ? now : this.lastSnapshotNanos + 1n;
    return this.lastSnapshotNanos;
  }
}
