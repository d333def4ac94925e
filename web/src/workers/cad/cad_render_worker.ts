// dxf-viewer's own geometry worker: parses the DXF and prepares its batches off the page.
import { DxfViewer } from 'dxf-viewer';
import opentype from 'opentype.js';
import { lazyCadFont } from './cad_lazy_font.ts';

// the viewer parses its fonts through this same module object
const parse = opentype.parse.bind(opentype);
opentype.parse = (buffer) => lazyCadFont(parse, buffer);

DxfViewer.SetupWorker();
