import { useEffect } from 'react';
import { appDataDir, isDirectory, readAppData, readFileBytes, readTextFile, statFiles, writeAppData, writeBinaryFile, writeTextFile } from '../bridge/commands';
import { pageScreenshot } from '../capture/page_capture';
import { AgentRequestPoll, APP_POLL_MS, convertedDetail, convertTargetRefusal, pageJump, type AppRequest } from '../agent/app_requests';
import { convertDocument, ConversionLoss } from '../conversion/convert_document';
import { LOSS_TEXT_KEYS } from '../conversion/export_loss_check';
import { translate } from '../i18n/translate';
import type { AgentActivity } from './agent_activity';
import type { ShellServices } from './shell_services';

async function pathExists(path: string): Promise<boolean> {
  const [meta] = await statFiles([path]);
  return meta !== undefined || (await isDirectory(path).catch(() => false));
}

// The agent's conversion writes a new file only; a loss of content stops it with the reason, as the user
// would have been asked first.
async function convertForAgent(services: ShellServices, request: Extract<AppRequest, { op: 'convert' }>): Promise<string> {
  const state = services.store.get();
  const document = state.document!;
  const refusal = convertTargetRefusal({
    out: request.out,
    to: request.to,
    documentPath: document.path,
    dataFolder: await appDataDir(),
    outExists: await pathExists(request.out),
  });
  if (refusal !== null) throw new Error(refusal);
  let output: string | Uint8Array;
  try {
    output = await convertDocument(
      { kind: document.kind, path: document.path, editorText: state.editorText, htmlSource: state.htmlSource },
      request.to,
      { readText: readTextFile, readBytes: async (path) => new Uint8Array(await readFileBytes(path)) },
    );
  } catch (error) {
    if (!(error instanceof ConversionLoss)) throw error;
    const t = translate('zh');
    throw new Error(`转换会丢掉内容，没有写入：${error.losses.map((code) => t(LOSS_TEXT_KEYS[code])).join('；')}`);
  }
  // Checked again right before writing: the conversion may have taken a while.
  if (await pathExists(request.out)) throw new Error(convertTargetRefusal({ out: request.out, to: request.to, documentPath: '', dataFolder: '', outExists: true })!);
  if (typeof output === 'string') await writeTextFile(request.out, output);
  else await writeBinaryFile(request.out, output);
  if (request.open) await services.controller.open(request.out, { via: 'cli' });
  return convertedDetail(request.to, request.out);
}

// The main window answers the agent's convert, page-jump and screenshot requests.
export function useAgentRequests(services: ShellServices, activity: AgentActivity): void {
  useEffect(() => {
    const requests = new AgentRequestPoll({
      files: { read: readAppData, write: writeAppData },
      now: () => Date.now(),
      hasDocument: () => services.store.get().document !== null,
      convert: (request) => activity.converting(() => convertForAgent(services, request)),
      jump: (page) => {
        activity.acted();
        return pageJump(page);
      },
      screenshot: (scope) => pageScreenshot(services.store.get().document?.path, { scope, withChat: true }),
    });
    const poll = () => {
      void requests.pollApp();
      void requests.pollShot();
    };
    poll();
    const timer = setInterval(poll, APP_POLL_MS);
    return () => clearInterval(timer);
  }, [services, activity]);
}
