// The library's browser build (an ES module around the 32-bit WebAssembly); its types are the package's.
declare module 'rhino3dm/rhino3dm.module.js' {
  import rhino3dm from 'rhino3dm';
  export default rhino3dm;
}
