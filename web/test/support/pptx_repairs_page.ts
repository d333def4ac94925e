// pptx-preview's own drawing and both repair passes, bundled into a bare page by the repair
// benchmark and the tests that run the passes on their own.
export { init } from 'pptx-preview';
export { repairText } from '../../src/views/pptx/repairs/text_repairs';
export { repairEffects } from '../../src/views/pptx/repairs/effect_repairs';
export { sanitisePackage } from '../../src/views/pptx/pptx_sanitise';
export { convertMetafilesHere } from '../../src/views/pptx/metafile_pictures';
export { openPackage, readHyperlinkRelationships } from '../../src/views/pptx/fonts/package_parts';
