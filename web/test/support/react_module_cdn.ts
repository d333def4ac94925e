import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { unpackNpmPackage } from './npm_package_files';

export interface ModuleCdn {
  url: string;
  // Requests served, by path, in order.
  requests: string[];
  close(): Promise<void>;
}

// A loopback stand-in for a public ES-module CDN: React 18 as ES modules over the UMD builds
// of the published react and react-dom packages. Null when the registry cannot be reached.
export async function startReactModuleCdn(): Promise<ModuleCdn | null> {
  const react = unpackNpmPackage('react@18.3.1');
  const reactDom = unpackNpmPackage('react-dom@18.3.1');
  if (!react || !reactDom) {
    react?.release();
    reactDom?.release();
    return null;
  }
  const modules = reactModules(react.root, reactDom.root);
  react.release();
  reactDom.release();
  const requests: string[] = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://cdn').pathname;
    requests.push(path);
    const body = modules.get(path);
    response.writeHead(body === undefined ? 404 : 200, {
      'Content-Type': 'text/javascript; charset=utf-8',
      'Access-Control-Allow-Origin': '*',
    });
    response.end(body ?? `throw new Error('not on this CDN: ${path}')`);
  });
  await new Promise<void>((ready) => server.listen(0, '127.0.0.1', ready));
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}`, requests, close: () => closeServer(server) };
}

function closeServer(server: Server): Promise<void> {
  server.closeAllConnections();
  return new Promise((done) => server.close(() => done()));
}

function reactModules(reactRoot: string, reactDomRoot: string): Map<string, string> {
  const reactUmd = join(reactRoot, 'umd/react.development.js');
  // The UMD build read as CommonJS names every export the module must list.
  const reactNames = Object.keys(createRequire(import.meta.url)(reactUmd) as object).filter((name) => /^[A-Za-z_$][\w$]*$/.test(name));
  const named = (source: string, names: string[]) => names.map((name) => `export const ${name} = ${source}.${name};`).join('\n');
  return new Map([
    ['/react@18', `${readFileSync(reactUmd, 'utf8')}\nconst React = self.React;\nexport default React;\n${named('React', reactNames)}\n`],
    [
      '/react@18/jsx-runtime',
      `import React from '/react@18';
export const Fragment = React.Fragment;
export function jsx(type, props, key) { return React.createElement(type, key === undefined ? props : { ...props, key }); }
export const jsxs = jsx;
export const jsxDEV = jsx;
`,
    ],
    [
      '/react-dom@18',
      `import '/react@18';\n${readFileSync(join(reactDomRoot, 'umd/react-dom.development.js'), 'utf8')}\nconst ReactDOM = self.ReactDOM;\nexport default ReactDOM;\n${named('ReactDOM', ['createPortal', 'flushSync'])}\n`,
    ],
    [
      '/react-dom@18/client',
      `import ReactDOM from '/react-dom@18';
ReactDOM.__SECRET_INTERNALS_DO_NOT_USE_OR_YOU_WILL_BE_FIRED.usingClientEntryPoint = true;
export const createRoot = ReactDOM.createRoot;
export const hydrateRoot = ReactDOM.hydrateRoot;
export default { createRoot, hydrateRoot };
`,
    ],
  ]);
}
