// What tests call of the page capture inside a real page (bundled by page_bundle.ts).
export { captureCanvas } from '../src/capture/canvas_capture';
export { captureElement } from '../src/capture/element_capture';
export { captureScope } from '../src/capture/capture_scope';
export { flattenColours } from '../src/capture/colour_flattening';
export { pageScreenshot } from '../src/capture/page_capture';
export { registerActiveViewer } from '../src/capture/active_viewer';
