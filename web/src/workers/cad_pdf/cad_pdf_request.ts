// The CAD PDF worker's one answer: text boxes ("boxes") or the PDF file, from the DXF bytes.
import DxfParser from 'dxf-viewer/src/parser/DxfParser.js';
import type { Font } from 'opentype.js';
import { decodeDxf } from '../cad/dxf_encoding.ts';
import type { WorkerAnswer } from '../cad/cad_worker_requests.ts';
import { buildCadPdf, type PdfRange } from './cad_pdf_document.ts';
import { CadPdfScene } from './cad_pdf_scene.ts';
import { errorText } from '../../bridge/command_error';

export interface CadPdfRequestMessage {
  op: string;
  dxf: ArrayBuffer | Uint8Array;
  fontUrl: string;
  hidden?: string[];
  paper?: string;
  mono?: boolean;
  range?: PdfRange;
  title?: string;
}

export async function buildScene(dxfBytes: Uint8Array, loadFont: () => Promise<Font>, hidden: readonly string[]): Promise<CadPdfScene> {
  const dxf = new DxfParser().parseSync(decodeDxf(dxfBytes));
  const scene = new CadPdfScene();
  await scene.buildList(dxf, [loadFont], new Set(hidden));
  return scene;
}

export async function answerCadPdf(request: CadPdfRequestMessage, loadFont: () => Promise<Font>): Promise<WorkerAnswer> {
  try {
    const bytes = request.dxf instanceof Uint8Array ? request.dxf : new Uint8Array(request.dxf);
    if (request.op === 'boxes') {
      const scene = await buildScene(bytes, loadFont, []);
      return { message: { boxes: scene.boxes }, transfer: [] };
    }
    const scene = await buildScene(bytes, loadFont, request.hidden ?? []);
    const { pdf, pages } = buildCadPdf(scene.list, {
      paper: request.paper ?? 'A3',
      mono: request.mono === true,
      range: request.range ?? { kind: 'sheets' },
      title: request.title ?? '',
    });
    const buffer = pdf.buffer.byteLength === pdf.length ? (pdf.buffer as ArrayBuffer) : pdf.slice().buffer;
    return { message: { pdf: buffer, pages }, transfer: [buffer] };
  } catch (error) {
    return { message: { error: errorText(error) }, transfer: [] };
  }
}
