import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createNativeTransport, nativeIpc } from './bridge/native_transport';
import { installTransport } from './bridge/transport';
import { AppShell } from './shell/app_shell';

// Inside the program the native bridge is there from document start.
const ipc = nativeIpc();
if (ipc) installTransport(createNativeTransport(ipc));

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('index.html has no #root element');

createRoot(rootElement).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
