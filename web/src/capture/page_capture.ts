import { activeViewer } from './active_viewer';
import { captureScope, type CaptureScopeName } from './capture_scope';
import { flattenColours } from './colour_flattening';
import { loadHtml2Canvas } from './html2canvas_loader';
import { lightOrDark, themeColour } from './theme_colour';

// Screenshots of the page for the chat are at most this wide.
export const SCREENSHOT_MAX_WIDTH = 1200;
const JPEG_QUALITY = 0.82;

export interface ScreenshotOptions {
  scope?: CaptureScopeName;
  // The chat's own screenshots leave the chat panel out; the agent's requested ones show the whole window.
  withChat?: boolean;
}

// A JPEG data URI of what the user sees of the open file.
export async function pageScreenshot(path?: string, options: ScreenshotOptions = {}): Promise<string> {
  const viewer = activeViewer(path);
  if (viewer) return viewer.capture();
  const scope = captureScope(options.scope ?? 'full');
  if (!scope) throw new Error('nothing-to-capture');
  const width = scope.getBoundingClientRect().width;
  const html2canvas = await loadHtml2Canvas();
  const canvas = await html2canvas(scope, {
    scale: width > SCREENSHOT_MAX_WIDTH ? SCREENSHOT_MAX_WIDTH / width : 1,
    backgroundColor: themeColour('--bg', lightOrDark('#ffffff', '#1a1a1a', document), document),
    useCORS: true,
    logging: false,
    ignoreElements: (element) => !options.withChat && element.classList.contains('tiru-agent-panel'),
    onclone: (clonedDocument, clonedElement) => flattenColours(clonedDocument, clonedElement),
  });
  return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
}
