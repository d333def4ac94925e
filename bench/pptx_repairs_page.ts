// The page side of the repair benchmark: pptx-preview's own drawing and both repair passes.
export { init } from 'pptx-preview';
export { repairText } from '../web/src/views/pptx/repairs/text_repairs';
export { repairEffects } from '../web/src/views/pptx/repairs/effect_repairs';
export { sanitisePackage } from '../web/src/views/pptx/pptx_sanitise';
export { convertMetafilesHere } from '../web/src/views/pptx/metafile_pictures';
