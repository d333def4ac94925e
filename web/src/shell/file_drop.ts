import type { DragDropPayload } from '../bridge/window';

const IMAGE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'ico', 'avif']);

// By extension, ignoring a query or fragment and the letter case.
export function isImagePath(path: string): boolean {
  const bare = path.replace(/[?#].*$/, '');
  const dot = bare.lastIndexOf('.');
  return dot >= 0 && IMAGE_EXTENSIONS.has(bare.slice(dot + 1).toLowerCase());
}

export interface DropDeps {
  // Window pixels per page unit; positions on Apple desktops are already in page units.
  scale: number;
  appleDesktop: boolean;
  // Whether the point lies in the Markdown editor's canvas.
  inEditorCanvas(x: number, y: number): boolean;
  dropImagesOnEditor(detail: { paths: string[]; clientX: number; clientY: number }): void;
  isDirectory(path: string): Promise<boolean>;
  linkFolder(path: string): void;
  addRecent(paths: string[]): void;
  open(path: string): Promise<void>;
  // Told the dropped files (not folders) once they were opened.
  countDropped(paths: string[]): void;
}

// Images dropped on the editor go into the document; anything else opens (the first
// file) or joins the sidebar (the other files, and folders).
export async function routeDrop({ paths, position }: DragDropPayload, deps: DropDeps): Promise<void> {
  if (paths.length === 0) return;
  const scale = deps.appleDesktop || !(deps.scale > 0) ? 1 : deps.scale;
  const clientX = position.x / scale;
  const clientY = position.y / scale;
  if (paths.every(isImagePath) && deps.inEditorCanvas(clientX, clientY)) {
    deps.dropImagesOnEditor({ paths, clientX, clientY });
    return;
  }
  const folders = await Promise.all(paths.map((path) => deps.isDirectory(path).catch(() => false)));
  const files = paths.filter((_, i) => !folders[i]);
  paths.forEach((path, i) => folders[i] && deps.linkFolder(path));
  if (files.length > 1) deps.addRecent(files.slice(1));
  if (files[0] === undefined) return;
  await deps.open(files[0]);
  deps.countDropped(files);
}
