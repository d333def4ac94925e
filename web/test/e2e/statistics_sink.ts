import { createServer, type Server } from 'node:http';
import type { WebDriver } from 'selenium-webdriver';
import { dismissSplash } from './page.ts';

export interface Sink {
  url: string;
  received: { contentType: string | undefined; body: Record<string, unknown> }[];
  close(): Promise<void>;
}

// How the sink answers: at once, after 2 s, with a server error, by dropping the connection,
// never, or not at all because nothing listens on its port.
export type SinkAnswer = 'ok' | 'slow' | '500' | 'drop' | 'hang' | 'refuse';

// A loopback statistics endpoint that records what it is sent.
export async function startSink(answer: SinkAnswer = 'ok'): Promise<Sink> {
  const received: Sink['received'] = [];
  const server: Server = createServer((request, response) => {
    let text = '';
    request.on('data', (chunk) => (text += chunk));
    request.on('end', () => {
      received.push({ contentType: request.headers['content-type'], body: JSON.parse(text) });
      if (answer === 'ok') response.writeHead(204).end();
      else if (answer === 'slow') setTimeout(() => response.writeHead(204).end(), 2_000);
      else if (answer === '500') response.writeHead(500).end('broken');
      else if (answer === 'drop') request.socket.destroy();
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  const close = () => {
    server.closeAllConnections();
    return new Promise<void>((done) => server.close(() => done()));
  };
  if (answer === 'refuse') await close();
  return {
    url: `http://127.0.0.1:${port}/api/telemetry`,
    received,
    close: answer === 'refuse' ? () => Promise.resolve() : close,
  };
}

// Leaves the splash behind for good and, when asked, switches usage statistics on, then starts
// the page again so that its start sees the switch.
export async function optIn(driver: WebDriver, on: boolean): Promise<void> {
  await dismissSplash(driver);
  await driver.executeScript(
    "localStorage.setItem('velt.lastSplash', String(Date.now())); if (arguments[0]) localStorage.setItem('velt:telemetry-enabled', 'on'); location.reload();",
    on,
  );
  await dismissSplash(driver);
}
