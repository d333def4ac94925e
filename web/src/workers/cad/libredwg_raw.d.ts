// The raw Emscripten module of @mlightcad/libredwg-web, reached through the build's alias
// (the package's exports map hides it).
declare module 'libredwg-raw/libredwg-web.js' {
  import type { DwgLibrary } from './dwg_library.ts';
  const createModule: (options?: { locateFile?: (path: string) => string; wasmBinary?: Uint8Array }) => Promise<DwgLibrary>;
  export default createModule;
}
