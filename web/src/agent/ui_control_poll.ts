// The 200 ms poll of "agent-control-request.json": each request is executed once and answered in its own
// result file, also across restarts (a result file with content is never answered again).
import { readDataFile, type DataFolderAccess } from './agent_files';
import { CONTROL_REQUEST_FILE, controlAnswer, controlResultName, parseControlRequest, type AgentControlRequest } from './ui_control_request';

export interface ControlPollDeps {
  files: DataFolderAccess;
  execute(request: AgentControlRequest): Promise<Record<string, unknown>>;
  // Told after every request that reached the executor.
  handled?(request: AgentControlRequest): void;
  now(): number;
}

export class AgentControlPoll {
  private running = false;
  private lastId: string | null = null;

  constructor(private readonly deps: ControlPollDeps) {}

  // A poll while the previous one still runs is skipped.
  async poll(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      await this.round();
    } catch {
      // A read or write failure ends the round; the next one tries again.
    } finally {
      this.running = false;
    }
  }

  private async round(): Promise<void> {
    const { files } = this.deps;
    const request = parseControlRequest(await files.read(CONTROL_REQUEST_FILE), this.deps.now());
    if (!request || request.id === this.lastId) return;
    this.lastId = request.id;
    const resultName = controlResultName(request.id);
    if ((await readDataFile(files.read, resultName)) !== '') return;
    let answer: string;
    try {
      answer = controlAnswer(request.id, { ok: true, result: await this.deps.execute(request) });
    } catch (error) {
      answer = controlAnswer(request.id, { ok: false, error });
    }
    this.deps.handled?.(request);
    await files.write(resultName, answer);
  }
}
