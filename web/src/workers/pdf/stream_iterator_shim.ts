// Imported first by the pdf.js worker: installs the stream method on import.
import { installReadableStreamIterator } from './readable_stream_iterator';

installReadableStreamIterator();
