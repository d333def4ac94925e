import { createRoot } from 'react-dom/client';
import type { FakeBridge } from './bridge/fake/fake_bridge';
import { activeViewer } from './capture/active_viewer';
import { createNativeTransport, nativeIpc } from './bridge/native_transport';
import { installTransport } from './bridge/transport';
import { DebugLog } from './debug/debug_log';
import { installErrorCapture } from './debug/error_capture';
import { SkinManager } from './settings/skin_manager';
import { sendTelemetry } from './settings/telemetry/telemetry';
import { applyTheme, readTheme } from './settings/theme_store';
import { isAgentWindowUrl, PageRoot } from './shell/page_root';
import { ViewHost } from './views/view_host';
import './settings/palette.css';
import './settings/soft_ui.css';
import './shell/shell.css';

declare global {
  interface Window {
    // Outside the program: the in-memory native side, and a set-up that tests run before the start.
    __TIRU_FAKE_BRIDGE__?: FakeBridge;
    __TIRU_FAKE_SETUP__?: (bridge: FakeBridge) => void;
    // Outside the program: the canvas view's inspect, capture and camera acts, for tests.
    __TIRU_ACTIVE_VIEWER__?: typeof activeViewer;
  }
}

async function installBridge(): Promise<void> {
  const ipc = nativeIpc();
  if (ipc) return installTransport(createNativeTransport(ipc));
  const { installFakeBridge } = await import('./bridge/fake/fake_bridge');
  const bridge = installFakeBridge();
  window.__TIRU_FAKE_BRIDGE__ = bridge;
  window.__TIRU_ACTIVE_VIEWER__ = activeViewer;
  window.__TIRU_FAKE_SETUP__?.(bridge);
}

// The stored look goes on before anything awaits, so that a dark profile never paints light.
function applyStoredLook(): void {
  applyTheme(readTheme());
  new SkinManager().apply();
}

async function start(): Promise<void> {
  applyStoredLook();
  await installBridge();
  // Crashes go to the usage statistics, which send nothing unless the user switched them on.
  installErrorCapture({ target: window, log: DebugLog, reportCrash: (key) => void sendTelemetry('crash', { detail: key }) });
  const rootElement = document.getElementById('root');
  if (!rootElement) throw new Error('index.html has no #root element');
  createRoot(rootElement).render(<PageRoot agentWindow={isAgentWindowUrl(window.location.search)} ViewHost={ViewHost} />);
}

void start();
