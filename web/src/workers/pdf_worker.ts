// The interface's own pdf.js worker: the missing stream method first, then pdf.js's worker.
import { installReadableStreamIterator } from './pdf/readable_stream_iterator';

installReadableStreamIterator();
await import('pdfjs-dist/build/pdf.worker.mjs');
