// The page's side of the CAD PDF worker: PDF export and the text boxes of editing.
import { runCadWorker } from '../../workers/cad/cad_worker_runner';
import { startCadPdfWorker } from '../../workers/cad/cad_workers';
import type { PdfRange } from '../../workers/cad_pdf/cad_pdf_document';
import { CAD_FONT_PATH } from './cad_stage';

export const CAD_PDF_MS = 600_000;

export interface CadPdfRequest {
  dxf: Uint8Array;
  hidden: string[];
  paper: string;
  mono: boolean;
  range: PdfRange;
  title: string;
}

const fontUrl = () => new URL(CAD_FONT_PATH, location.href).href;

export async function exportCadPdf(request: CadPdfRequest): Promise<{ bytes: Uint8Array; pages: number }> {
  const dxf = request.dxf.slice().buffer;
  const answer = await runCadWorker<{ pdf: ArrayBuffer; pages: number }>(
    startCadPdfWorker,
    { ...request, op: 'pdf', dxf, fontUrl: fontUrl() },
    [dxf],
    CAD_PDF_MS,
  );
  return { bytes: new Uint8Array(answer.pdf), pages: answer.pages };
}

export async function cadTextBoxes(dxf: Uint8Array): Promise<Record<string, [number, number, number, number]>> {
  const copy = dxf.slice().buffer;
  const answer = await runCadWorker<{ boxes: Record<string, [number, number, number, number]> }>(
    startCadPdfWorker,
    { op: 'boxes', dxf: copy, fontUrl: fontUrl(), hidden: [] },
    [copy],
    CAD_PDF_MS,
  );
  return answer.boxes;
}
