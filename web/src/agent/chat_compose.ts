// The chat panel's rules that need no screen: the compose box's images, the message a send makes, and when
// a conversation follows the main window to another file.
import type { ChatContext, ChatMessage } from './agent_files';
import type { PageContext } from './page_context';

export const MAX_PENDING_IMAGES = 4;

export interface PendingImage {
  id: string;
  dataUri: string;
}

export interface ChatCompose {
  draft: string;
  images: PendingImage[];
}

export const EMPTY_COMPOSE: ChatCompose = { draft: '', images: [] };

const IMAGE_DATA_URI = /^data:image\/[A-Za-z0-9.+-]+;base64,[A-Za-z0-9+/]*={0,2}$/;
const KEPT_AS_IS = /^data:image\/(png|jpeg|webp|gif);/;

export const isImageDataUri = (value: unknown): value is string => typeof value === 'string' && IMAGE_DATA_URI.test(value);
// PNG, JPEG, WebP and GIF go as they are; other image types are drawn and sent as PNG.
export const needsReencoding = (dataUri: string) => !KEPT_AS_IS.test(dataUri);
export const base64Part = (dataUri: string) => dataUri.slice(dataUri.indexOf('base64,') + 'base64,'.length);

export function newImageId(now = Date.now(), random = Math.random()): string {
  return `${now}-${random.toString(36).slice(2, 8).padEnd(6, '0')}`;
}

// Never more than four, and only image data URIs in base64 form.
export function withImage(images: readonly PendingImage[], dataUri: string, id = newImageId()): PendingImage[] {
  if (images.length >= MAX_PENDING_IMAGES || !isImageDataUri(dataUri)) return [...images];
  return [...images, { id, dataUri }];
}

// A compose handed over by the other window, kept only in the shape this page makes.
export function composeFrom(value: unknown): ChatCompose | null {
  if (typeof value !== 'object' || value === null) return null;
  const { draft, images } = value as { draft?: unknown; images?: unknown };
  const kept = Array.isArray(images)
    ? images.filter((image): image is PendingImage =>
        typeof image === 'object' && image !== null && typeof image.id === 'string' && isImageDataUri(image.dataUri))
    : [];
  return { draft: typeof draft === 'string' ? draft : '', images: kept.slice(0, MAX_PENDING_IMAGES) };
}

export const composeIsEmpty = (compose: ChatCompose) => compose.draft === '' && compose.images.length === 0;

export interface SendInput {
  text: string;
  imagePaths: string[];
  selection: string | null;
  styles: PageContext['styles'];
  page: number | null;
  currentFile: string | null;
  seeImagesText: string;
  now: Date;
  annotations?: unknown[];
}

export function userMessage(input: SendInput): ChatMessage {
  const context: ChatContext = {};
  if (input.imagePaths.length > 0) context.images = input.imagePaths;
  if (input.selection) context.selection = input.selection;
  if (input.styles) context.styles = { ...input.styles };
  if (input.page !== null) context.page = input.page;
  if (input.annotations && input.annotations.length > 0) context.annotations = input.annotations;
  return {
    role: 'user',
    at: input.now.toISOString(),
    text: input.text !== '' ? input.text : input.seeImagesText,
    file: input.currentFile,
    ...(Object.keys(context).length > 0 ? { context } : {}),
  };
}

const comparable = (path: string) => path.replace(/\\/g, '/').toLowerCase();

// A new file keeps the conversation only when the agent's messages name it (opened it, or mention its path).
export function sessionFollowsFile(messages: readonly ChatMessage[], file: string | null): boolean {
  if (file === null) return false;
  const wanted = comparable(file);
  return messages.some((message) =>
    message.role === 'agent' &&
    ((typeof message.opened === 'string' && comparable(message.opened) === wanted) ||
      (typeof message.text === 'string' && comparable(message.text).includes(wanted))));
}

export const agentMessageCount = (messages: readonly ChatMessage[]) => messages.filter((m) => m.role === 'agent').length;

// The last component of a path an agent named, shown as text.
export const lastComponent = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path;

// A thumbnail is read only by its name inside the data folder's "chat-images", never by the path a message
// names; anything that does not sit in such a folder shows no thumbnail.
export function chatImageName(path: unknown): string | null {
  if (typeof path !== 'string') return null;
  const parts = path.split(/[\\/]/);
  const name = parts.pop() ?? '';
  if (parts.pop() !== 'chat-images') return null;
  return /^[^\\/]+\.(png|jpe?g|gif|webp)$/i.test(name) && !name.includes('..') ? name : null;
}

export const showsConnectCommand = (error: unknown) => error === 'auth' || error === 'not_found' || error === 'unknown';
