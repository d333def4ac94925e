// The floor for the Word view: docx-preview's own one-call rendering, with our pagination and ZIP
// guard beside it so that their share can be timed on the same document.
export { renderAsync } from 'docx-preview';
export { paginate } from '../web/src/views/docx/docx_pagination';
export { guardOfficePackage } from '../web/src/workers/office_zip_guard';
