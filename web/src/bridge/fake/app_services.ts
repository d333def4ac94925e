import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import { applyDefaultOpen } from './default_open';
import { CommandError } from './os_error';

const STATISTICS_BODY_LIMIT = 16 * 1024;

// As the native side checks it: a JSON object of at most 16 KiB (counted in UTF-8 bytes).
function checkStatisticsBody(body: string): string {
  if (new TextEncoder().encode(body).length > STATISTICS_BODY_LIMIT) throw new CommandError('statistics body is larger than 16 KiB');
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    parsed = null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) throw new CommandError('statistics body is not a JSON object');
  return body;
}

// The application shell's commands: hand-overs from the system, the menu, the agent window, host facts.
export const appServiceRows: FakeCommandRow[] = [
  {
    name: 'take_pending_open',
    args: [],
    reply: 'json',
    run: (_a, core) => core.pendingOpen.splice(0),
  },
  { name: 'quit_ack', args: [], reply: 'null', run: () => undefined },
  {
    name: 'set_menu_labels',
    args: [arg.menuLabels('labels')],
    reply: 'null',
    run: (a, core) => {
      core.menuLabels = a.value('labels');
    },
  },
  {
    name: 'open_agent_window',
    args: [],
    reply: 'null',
    run: (_a, core) => {
      core.agentWindowOpen = true;
    },
  },
  {
    name: 'close_agent_window',
    args: [],
    reply: 'null',
    run: (_a, core) => {
      if (!core.agentWindowOpen) return;
      core.agentWindowOpen = false;
      core.emit('tiru-agent:closed', null);
    },
  },
  { name: 'host_arch', args: [], reply: 'json', run: () => 'x86_64' },
  { name: 'host_telemetry_platform', args: [], reply: 'json', run: (_a, core) => core.hostTelemetryPlatform },
  { name: 'is_internal_device', args: [], reply: 'json', run: () => false },
  { name: 'has_native_chrome', args: [], reply: 'json', run: () => true },
  {
    name: 'set_titlebar_theme',
    args: [arg.boolean('dark')],
    reply: 'null',
    run: (a, core) => {
      core.titlebarDark = a.flag('dark');
    },
  },
  {
    name: 'save_dialog_native',
    args: [arg.string('defaultName'), arg.optString('dir')],
    reply: 'json',
    run: (_a, core) => core.saveDialogAnswer,
  },
  { name: 'default_open_status', args: [], reply: 'json', run: (_a, core) => core.defaultOpen },
  {
    name: 'default_open_apply',
    args: [arg.string('group'), arg.boolean('enable')],
    reply: 'json',
    run: (a, core) => (core.defaultOpen = applyDefaultOpen(core.defaultOpen, a.text('group'), a.flag('enable'))),
  },
  { name: 'system_proxies', args: [], reply: 'json', run: () => [] },
  { name: 'telemetry_configured', args: [], reply: 'json', run: (_a, core) => core.statisticsEndpoint !== null },
  {
    name: 'send_telemetry',
    args: [arg.string('body')],
    reply: 'null',
    run: (a, core) => {
      const body = checkStatisticsBody(a.text('body'));
      if (core.statisticsEndpoint === null) throw new CommandError('statistics-not-configured');
      core.statisticsSent.push(body);
    },
  },
  {
    name: 'fetch_link_title',
    args: [arg.string('url')],
    reply: 'json',
    run: (a, core) => {
      const page = core.linkPages.get(a.text('url'));
      if (!page) throw new CommandError('error resolving the host name');
      return page;
    },
  },
  // The fake offers no update; nothing is ever downloaded or installed here.
  { name: 'plugin:updater|check', args: [arg.optString('proxy'), arg.optU32('timeout')], reply: 'json', run: () => null },
  { name: 'plugin:updater|download', args: [arg.u32('rid'), arg.channel('onEvent')], reply: 'json' },
  { name: 'plugin:updater|install', args: [arg.u32('rid'), arg.u32('bytesRid')], reply: 'null' },
  { name: 'plugin:updater|download_and_install', args: [arg.u32('rid'), arg.channel('onEvent')], reply: 'null' },
  { name: 'plugin:resources|close', args: [arg.u32('rid')], reply: 'null', run: () => undefined },
];
