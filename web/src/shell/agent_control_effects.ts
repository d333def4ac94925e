import { useEffect } from 'react';
import { readAppData, writeAppData } from '../bridge/commands';
import { activeViewer } from '../capture/active_viewer';
import { captureElement } from '../capture/element_capture';
import { AgentControl, type ControlContext } from '../agent/ui_control';
import { AgentControlPoll } from '../agent/ui_control_poll';
import { CONTROL_POLL_MS } from '../agent/ui_control_request';
import { draftableState, hasUnsavedChanges } from '../documents/draftable_state';
import { runSkinCommand, type SkinCommand } from '../settings/skin_command';
import type { SkinManager } from '../settings/skin_manager';
import type { AgentActivity } from './agent_activity';
import type { ShellServices } from './shell_services';

export const OPEN_REFUSED_WITH_DRAFT = 'Save or close the current draft before opening another file';

export function controlContext(services: ShellServices, activity: AgentActivity): ControlContext {
  const state = services.store.get();
  const document = state.document;
  return {
    path: document?.path ?? null,
    kind: document?.kind ?? null,
    generation: document?.revision.generation ?? 0,
    loading: services.saveRoad.state.get().busy || activity.state.get().converting,
    error: state.message,
  };
}

// Opening for the agent never leaves edits behind a question the agent cannot answer.
async function openForAgent(services: ShellServices, path: string): Promise<void> {
  const { store, saveRoad, controller } = services;
  const state = store.get();
  const draftable = draftableState(state, saveRoad.untitledDocumentId(), saveRoad.editRevision());
  if (hasUnsavedChanges(state, draftable)) throw new Error(OPEN_REFUSED_WITH_DRAFT);
  await controller.open(path, { via: 'cli' });
  const after = store.get();
  if (after.message !== null && after.document?.path !== path) throw new Error(after.message);
}

// The main window answers the agent's look-and-operate requests.
export function useAgentControl(services: ShellServices, activity: AgentActivity, skins: SkinManager): void {
  useEffect(() => {
    const control = new AgentControl({
      doc: document,
      context: () => controlContext(services, activity),
      openFile: (path) => openForAgent(services, path),
      viewer: (path) => (path === null ? null : activeViewer(path)),
      capture: captureElement,
      skin: async (command) => ({ ...runSkinCommand(skins, typeof command === 'object' && command !== null ? (command as SkinCommand) : {}) }),
      newId: () => crypto.randomUUID(),
    });
    const poll = new AgentControlPoll({
      files: { read: readAppData, write: writeAppData },
      execute: (request) => control.execute(request),
      handled: (request) => {
        if (request.op !== 'snapshot') activity.acted();
      },
      now: () => Date.now(),
    });
    void poll.poll();
    const timer = setInterval(() => void poll.poll(), CONTROL_POLL_MS);
    return () => clearInterval(timer);
  }, [services, activity, skins]);
}
