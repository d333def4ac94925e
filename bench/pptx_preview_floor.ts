// The floor for the PowerPoint view: pptx-preview's own preview(), with our sanitiser beside it
// so that its share can be timed on the same deck.
export { init } from 'pptx-preview';
export { sanitisePackage } from '../web/src/views/pptx/pptx_sanitise';
export { convertMetafilesHere } from '../web/src/views/pptx/metafile_pictures';
