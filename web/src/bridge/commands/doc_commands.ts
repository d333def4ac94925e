// The document and media services' commands, one wrapper each.
import type { Channel } from '../channel';
import { invoke } from '../invoke';
import type { AudioMeta, PptxManagedFontPack, StepProgress } from './records';

export const readHtmlSource = (path: string) => invoke<string>('read_html_source', { path });
export const readHtmlInlined = (path: string) => invoke<string>('read_html_inlined', { path });
export const fileToDataUri = (path: string) => invoke<string>('file_to_data_uri', { path });
export const readOfficeIndex = (path: string) => invoke<ArrayBuffer>('read_office_index', { path });
export const readOfficeRange = (path: string, offset: number, length: number) =>
  invoke<ArrayBuffer>('read_office_range', { path, offset, length });
export const readPptxFontPack = () => invoke<PptxManagedFontPack>('read_pptx_font_pack');
export const readHeicPreview = (path: string, full: boolean | null = null) =>
  invoke<ArrayBuffer>('read_heic_preview', { path, full });
export const convertHeic = (src: string, dst: string, fmt: 'jpeg' | 'jpg' | 'png') =>
  invoke<null>('convert_heic', { src, dst, fmt });
export const readWindowsImagePreview = (path: string, frameIndex: number, requestId: string) =>
  invoke<ArrayBuffer>('read_windows_image_preview', { path, frameIndex, requestId });
export const cancelWindowsImagePreview = (requestId: string) =>
  invoke<null>('cancel_windows_image_preview', { requestId });
export const saveChatImage = (data: string) => invoke<string>('save_chat_image', { data });
export const readChatImage = (name: string) => invoke<ArrayBuffer>('read_chat_image', { name });
export const readPdfBytes = (path: string) => invoke<ArrayBuffer>('read_pdf_bytes', { path });
export const pdfSourceFingerprint = (path: string) => invoke<string>('pdf_source_fingerprint', { path });
export const binarySourceFingerprint = (path: string) => invoke<string>('binary_source_fingerprint', { path });
export const readAudioMeta = (path: string) => invoke<AudioMeta>('read_audio_meta', { path });
export const readAudioCover = (path: string) => invoke<ArrayBuffer>('read_audio_cover', { path });
export const ocrImage = (data: string) => invoke<string[]>('ocr_image', { data });
export const stepNativeAvailable = () => invoke<boolean>('step_native_available');
export const stepConvert = (path: string, job: number, onEvent: Channel<StepProgress>) =>
  invoke<string>('step_convert', { path, job, onEvent: onEvent.id });
export const stepCancel = (job: number) => invoke<null>('step_cancel', { job });
export const stepRelease = (path: string) => invoke<null>('step_release', { path });
export const systemMemoryBytes = () => invoke<number | null>('system_memory_bytes');
