// The interface's own pdf.js worker: the missing stream method first, then pdf.js's worker.
// Static imports, evaluated in this order before the first message is delivered (an awaited
// import would let pdf.js's first request arrive before anyone listens).
import './pdf/stream_iterator_shim';
import 'pdfjs-dist/build/pdf.worker.mjs';
