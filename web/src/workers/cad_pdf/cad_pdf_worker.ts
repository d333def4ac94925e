// Vector PDF of a drawing, or its text boxes: one request per worker.
import opentype from 'opentype.js';
import { lazyCadFont } from '../cad/cad_lazy_font.ts';
import { answerEachRequest } from '../cad/worker_port.ts';
import { answerCadPdf, type CadPdfRequestMessage } from './cad_pdf_request.ts';

answerEachRequest((data) => {
  const request = data as CadPdfRequestMessage;
  const loadFont = async () => {
    const response = await fetch(request.fontUrl);
    if (!response.ok) throw new Error(`The CAD font could not be loaded (${response.status})`);
    // only the glyphs the drawing uses are parsed
    return lazyCadFont(opentype.parse.bind(opentype), await response.arrayBuffer());
  };
  return answerCadPdf(request, loadFont);
});
