import { assetUrl } from '../../bridge/asset_url';
import { Channel } from '../../bridge/channel';
import { parseCommandError } from '../../bridge/command_error';
import { stepCancel, stepConvert, stepNativeAvailable, stepRelease, systemMemoryBytes } from '../../bridge/commands/doc_commands';
import type { StepProgress } from '../../bridge/commands/records';
import { statFiles } from '../../bridge/commands/file_commands';
import { DebugLog } from '../../debug/debug_log';
import { afterNativeCrash, fileNameOf, isStepPath, planForFile, planForStepOutput, stepMemoryWarning, type MemoryWarning, type ModelLoadPlan } from './model_load_plan';

// Raised before each native conversion, so the first job is 1.
let lastJob = 0;

export interface PlanningHooks {
  // Answers after the view was left or the user cancelled are dropped.
  stale(): boolean;
  onJob(job: number): void;
  onPhase(phase: string, fraction: number | null): void;
  onMemoryWarning(warning: MemoryWarning): void;
  // The converter's output, to be released once the model is shown or the view is left.
  onOutput(glbPath: string): void;
}

// The failure of a plan: a text (a dictionary key or the converter's own words), or the crash
// text with the memory the file needs.
export class PlanFailure extends Error {
  constructor(
    readonly text: string,
    readonly gb?: number,
  ) {
    super(text);
  }
}

export async function fileSize(path: string): Promise<number | null> {
  try {
    const size = (await statFiles([path]))[0]?.size;
    return typeof size === 'number' ? size : null;
  } catch {
    return null;
  }
}

async function memoryBytes(): Promise<number | null> {
  try {
    return await systemMemoryBytes();
  } catch {
    return null;
  }
}

export async function planModelLoad(path: string, hooks: PlanningHooks): Promise<ModelLoadPlan | null> {
  if (!isStepPath(path)) return planForFile(path, await fileSize(path), assetUrl(path));
  void Promise.all([fileSize(path), memoryBytes()]).then(([size, memory]) => {
    const warning = stepMemoryWarning(size, memory);
    if (warning && !hooks.stale()) hooks.onMemoryWarning(warning);
  });
  let output: string | null;
  try {
    output = await convertNatively(path, hooks);
  } catch (error) {
    if (hooks.stale()) return null;
    const text = parseCommandError(error).text;
    if (text !== 'stepNativeCrashed') throw new PlanFailure(text);
    const outcome = afterNativeCrash(await fileSize(path));
    if (!outcome.fallback) throw new PlanFailure(text, outcome.gb);
    DebugLog('step: native crashed');
    return { kind: 'classic' };
  }
  if (hooks.stale()) return null;
  if (output === null) {
    DebugLog('step: native unavailable, wasm fallback:', fileNameOf(path));
    return { kind: 'classic' };
  }
  return planForStepOutput(output, await fileSize(output), assetUrl(output));
}

// The GLB path, or null when there is no converter.
async function convertNatively(path: string, hooks: PlanningHooks): Promise<string | null> {
  const available = await stepNativeAvailable().catch(() => false);
  if (!available) return null;
  const job = ++lastJob;
  hooks.onJob(job);
  const channel = new Channel<StepProgress>((message) => {
    if (!hooks.stale()) hooks.onPhase(message.phase, typeof message.progress === 'number' ? message.progress : null);
  });
  let output: string;
  try {
    output = await stepConvert(path, job, channel);
  } catch (error) {
    if (parseCommandError(error).text === 'stepNativeUnavailable') return null;
    throw error;
  } finally {
    channel.close();
  }
  if (hooks.stale()) {
    releaseOutput(output);
    return output;
  }
  hooks.onOutput(output);
  return output;
}

export function cancelJob(job: number): void {
  stepCancel(job).catch(() => {});
}

export function releaseOutput(glbPath: string): void {
  stepRelease(glbPath).catch(() => {});
}
