import type { Plugin } from 'vite';

// The model viewer library loads its decoders from a public CDN. The page never reaches the
// network: the Draco decoder comes from three's own copy (it defines the DracoDecoderModule
// global the library calls); the other addresses (STEP, Rhino and IFC readers the page does
// not hand it) are emptied, so those loads fail locally. The VRML loader's parser library
// names a CDN only for a diagram generator nothing calls; that default is emptied too, as is
// the PDF library's viewer script for a new-window output the page never asks for.
const LIBRARY = /\/online-3d-viewer\/build\/engine\/o3dv\.module\.js$/;
const PARSER_LIBRARY = /\/three\/examples\/jsm\/libs\/chevrotain\.module\.min\.js$/;
const DRACO_ADDRESS = /'https:\/\/cdn\.jsdelivr\.net\/npm\/draco3d@[^']*'/g;
const OTHER_CDN_ADDRESS = /'https:\/\/cdn\.jsdelivr\.net\/npm\/[^']*'/g;
const DIAGRAM_ADDRESS = /https:\/\/unpkg\.com\//g;
const PDF_LIBRARY = /\/jspdf\/dist\/jspdf\.es\.min\.js$/;
const PDF_VIEWER_ADDRESS = /https:\/\/cdnjs\.cloudflare\.com\/ajax\/libs\/pdfobject\/[^"']*/g;
const DRACO_NAME = '__tiruDracoDecoderUrl';

export const CDN_ADDRESS = /https?:\/\/(?:cdn\.jsdelivr\.net|unpkg\.com|cdnjs\.cloudflare\.com|www\.gstatic\.com)\//;

export function pointAtPageCopies(code: string, id: string): string | null {
  if (PARSER_LIBRARY.test(id)) return code.replace(DIAGRAM_ADDRESS, '');
  if (PDF_LIBRARY.test(id)) return code.replace(PDF_VIEWER_ADDRESS, '');
  if (!LIBRARY.test(id)) return null;
  const local = code.replace(DRACO_ADDRESS, DRACO_NAME).replace(OTHER_CDN_ADDRESS, "''");
  return `import ${DRACO_NAME} from 'three/examples/jsm/libs/draco/draco_decoder.js?url';\n${local}`;
}

export function offlineModelViewer(): Plugin {
  return {
    name: 'tiru-offline-model-viewer',
    transform(code, id) {
      const local = pointAtPageCopies(code, id);
      return local === null ? null : { code: local, map: null };
    },
    // A CDN address left anywhere in the output fails the build.
    generateBundle(_options, bundle) {
      for (const [name, output] of Object.entries(bundle)) {
        const text = output.type === 'chunk' ? output.code : typeof output.source === 'string' ? output.source : '';
        const found = CDN_ADDRESS.exec(text);
        if (found) this.error(`${name} still names a CDN address (${found[0]}…); the page must not reach the network`);
      }
    },
  };
}
