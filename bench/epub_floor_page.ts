// The floor for the EPUB view: JSZip inflating every member of the book, nothing else.
export { inflateEveryMember } from '../web/test/support/epub_files';
