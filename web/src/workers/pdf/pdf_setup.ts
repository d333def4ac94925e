// The pdf.js set-up every PDF reader of the interface shares: the interface's own worker,
// resources from its own assets, no eval, no forms scripting, no XFA.
import type { PDFDocumentLoadingTask, PDFDocumentProxy } from 'pdfjs-dist';
import { assetUrl } from '../../bridge/asset_url';
import { onDemand } from '../../capture/on_demand';
import { PdfResourceFactory, PDFJS_ASSET_ROOT } from './pdf_resources';
import { installReadableStreamIterator } from './readable_stream_iterator';

export type Pdfjs = typeof import('pdfjs-dist');

const loadPdfjsChunk = onDemand(() => import('pdfjs-dist'));

// pdf.js is its own chunk, loaded on first need, after the stream method it relies on.
export function loadPdfjs(): Promise<Pdfjs> {
  installReadableStreamIterator();
  return loadPdfjsChunk();
}

// Options of every document, whatever reads it.
export function documentOptions() {
  return {
    isEvalSupported: false,
    enableXfa: false,
    useWorkerFetch: false,
    BinaryDataFactory: PdfResourceFactory,
    cMapUrl: `${PDFJS_ASSET_ROOT}cmaps/`,
    cMapPacked: true,
    standardFontDataUrl: `${PDFJS_ASSET_ROOT}standard_fonts/`,
    wasmUrl: `${PDFJS_ASSET_ROOT}wasm/`,
    // Web fonts drawn from the file, never the system's look-alikes fetched by name.
    useSystemFonts: false,
  } as const;
}

export type PdfSource = { path: string } | { bytes: Uint8Array } | { url: string };

export interface OpenPdfOptions {
  signal?: AbortSignal;
  // pdf.js needs a password; `wrong` when the last one given was refused. Answering an Error
  // gives up. Without it a protected file fails with PdfOpenError('encrypted').
  onPassword?(answer: (password: string | Error) => void, wrong: boolean): void;
}

export interface OpenedPdf {
  pdfjs: Pdfjs;
  document: PDFDocumentProxy;
  // Destroys the document and ends its worker; safe to call more than once.
  close(): Promise<void>;
}

export type PdfOpenFailure = 'encrypted' | 'damaged' | 'empty';

// A failure to open that people can be told plainly about.
export class PdfOpenError extends Error {
  constructor(
    readonly reason: PdfOpenFailure,
    message: string,
  ) {
    super(message);
    this.name = 'PdfOpenError';
  }
}

const OPEN_FAILURE_TEXT: Record<PdfOpenFailure, string> = {
  encrypted: 'The PDF is password-protected',
  damaged: 'The file is not a PDF or is damaged',
  empty: 'The PDF file is empty',
};

function openFailure(error: unknown): unknown {
  const name = (error as { name?: unknown } | null)?.name;
  if (name === 'PasswordException') return new PdfOpenError('encrypted', OPEN_FAILURE_TEXT.encrypted);
  if (name === 'InvalidPDFException') return new PdfOpenError('damaged', `${OPEN_FAILURE_TEXT.damaged} (${(error as Error).message})`);
  return error;
}

async function sourceParameters(source: PdfSource, signal: AbortSignal | undefined): Promise<{ data: Uint8Array } | { url: string }> {
  if ('bytes' in source) return { data: source.bytes };
  if ('url' in source) return { url: source.url };
  if (/^https?:/i.test(source.path)) return { url: source.path };
  const response = await fetch(assetUrl(source.path), signal ? { signal } : {});
  if (!response.ok) throw new Error(`PDF read failed (${response.status})`);
  return { data: new Uint8Array(await response.arrayBuffer()) };
}

function startWorker(pdfjs: Pdfjs): { port: Worker; worker: InstanceType<Pdfjs['PDFWorker']> } {
  const port = new Worker(new URL('../pdf_worker.ts', import.meta.url), { type: 'module', name: 'pdf' });
  return { port, worker: pdfjs.PDFWorker.create({ port }) };
}

// Opens one document in a worker of its own; aborting the signal ends the worker at once.
export async function openPdf(source: PdfSource, options: OpenPdfOptions = {}): Promise<OpenedPdf> {
  const { signal } = options;
  signal?.throwIfAborted();
  const [pdfjs, parameters] = await Promise.all([loadPdfjs(), sourceParameters(source, signal)]);
  signal?.throwIfAborted();
  if ('data' in parameters && parameters.data.length === 0) throw new PdfOpenError('empty', OPEN_FAILURE_TEXT.empty);
  const { port, worker } = startWorker(pdfjs);
  let task: PDFDocumentLoadingTask | null = null;
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    signal?.removeEventListener('abort', abort);
    await task?.destroy().catch(() => undefined);
    worker.destroy();
    port.terminate();
  };
  const abort = () => void close();
  signal?.addEventListener('abort', abort);
  try {
    task = pdfjs.getDocument({ ...parameters, ...documentOptions(), worker });
    const { onPassword } = options;
    if (onPassword) {
      task.onPassword = (answer: (password: string | Error) => void, code: number) =>
        onPassword(answer, code === pdfjs.PasswordResponses.INCORRECT_PASSWORD);
    }
    const document = await task.promise;
    signal?.throwIfAborted();
    return { pdfjs, document, close };
  } catch (error) {
    await close();
    signal?.throwIfAborted();
    throw openFailure(error);
  }
}
