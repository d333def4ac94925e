import { useEffect } from 'react';
import { appDataDir, isDirectory, readAppData, statFiles, writeAppData } from '../bridge/commands';
import { pageScreenshot } from '../capture/page_capture';
import { AgentRequestPoll, APP_POLL_MS, convertedDetail, convertTargetRefusal, pageJump, type AppRequest } from '../agent/app_requests';
import { checkExportLoss, exportLossTarget, LOSS_TEXT_KEYS } from '../conversion/export_loss_check';
import { translate } from '../i18n/translate';
import type { AgentActivity } from './agent_activity';
import type { ShellServices } from './shell_services';

async function pathExists(path: string): Promise<boolean> {
  const [meta] = await statFiles([path]);
  return meta !== undefined || (await isDirectory(path).catch(() => false));
}

// The agent's conversion is the save-as operation onto a new file only. Nothing is reported as
// done unless it was written: a loss of content waits for the user's answer in the loss dialog.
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
  const outcome = await services.saveAs.run({ ext: request.to, presetPath: request.out, openAfter: request.open });
  switch (outcome.status) {
    case 'written':
      return convertedDetail(request.to, outcome.path);
    case 'needs-confirmation': {
      const t = translate('zh');
      const target = exportLossTarget(request.to);
      const losses = target ? checkExportLoss(state.editorText, target).losses : [];
      throw new Error(`转换会丢掉内容，没有写入：${losses.map((code) => t(LOSS_TEXT_KEYS[code])).join('；')}`);
    }
    case 'cancelled':
      throw new Error('no document to convert');
    default:
      throw new Error(outcome.text || 'conversion failed');
  }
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
