import { activeViewer } from './active_viewer';
import { captureScope } from './capture_scope';
import { flattenColours } from './colour_flattening';
import { loadHtml2Canvas } from './html2canvas_loader';
import { lightOrDark, themeColour } from './theme_colour';

// Screenshots of the page for the chat are at most this wide.
export const SCREENSHOT_MAX_WIDTH = 1200;
const JPEG_QUALITY = 0.82;

// A JPEG data URI of what the user sees of the open file.
export async function pageScreenshot(path?: string): Promise<string> {
  const viewer = activeViewer(path);
  if (viewer) return viewer.capture();
  const scope = captureScope('full');
  if (!scope) throw new Error('nothing-to-capture');
  const width = scope.getBoundingClientRect().width;
  const html2canvas = await loadHtml2Canvas();
  const canvas = await html2canvas(scope, {
    scale: width > SCREENSHOT_MAX_WIDTH ? SCREENSHOT_MAX_WIDTH / width : 1,
    backgroundColor: themeColour('--bg', lightOrDark('#ffffff', '#1a1a1a', document), document),
    useCORS: true,
    logging: false,
    ignoreElements: (element) => element.classList.contains('tiru-agent-panel'),
    onclone: (clonedDocument, clonedElement) => flattenColours(clonedDocument, clonedElement),
  });
  return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
}
