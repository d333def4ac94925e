// The application shell's commands, one wrapper each.
import { invoke } from '../invoke';
import type { DefaultOpenStatus, LinkPage, MenuLabels } from './records';

export const takePendingOpen = () => invoke<string[]>('take_pending_open');
export const quitAck = () => invoke<null>('quit_ack');
export const setMenuLabels = (labels: MenuLabels) => invoke<null>('set_menu_labels', { labels });
export const openAgentWindow = () => invoke<null>('open_agent_window');
export const closeAgentWindow = () => invoke<null>('close_agent_window');
export const hostArch = () => invoke<string>('host_arch');
export const hostTelemetryPlatform = () => invoke<string>('host_telemetry_platform');
export const isInternalDevice = () => invoke<boolean>('is_internal_device');
export const hasNativeChrome = () => invoke<boolean>('has_native_chrome');
export const setTitlebarTheme = (dark: boolean) => invoke<null>('set_titlebar_theme', { dark });
export const saveDialogNative = (defaultName: string, dir: string | null = null) =>
  invoke<string | null>('save_dialog_native', { defaultName, dir });
export const defaultOpenStatus = () => invoke<DefaultOpenStatus>('default_open_status');
export const defaultOpenApply = (group: string, enable: boolean) =>
  invoke<DefaultOpenStatus>('default_open_apply', { group, enable });
export const systemProxies = () => invoke<string[]>('system_proxies');
export const telemetryConfigured = () => invoke<boolean>('telemetry_configured');
export const sendTelemetryBody = (body: string) => invoke<null>('send_telemetry', { body });
export const fetchLinkPage = (url: string) => invoke<LinkPage>('fetch_link_title', { url });
