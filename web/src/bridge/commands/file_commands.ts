// The file services' commands, one wrapper each. Byte arguments go as bytes beside the JSON
// or as base64 text, as each command takes them.
import { invoke } from '../invoke';
import type {
  Bytes,
  DecodedText,
  DeepScan,
  DirEntry,
  FileMeta,
  FileVersionEntry,
  OpenRequestFile,
  SafeWriteTextResult,
  SaveTarget,
} from './records';

export const readTextFile = (path: string) => invoke<string>('read_text_file', { path });
export const readTextFileDecoded = (path: string) => invoke<DecodedText>('read_text_file_decoded', { path });
export const writeTextFile = (path: string, content: string) => invoke<null>('write_text_file', { path, content });
export const writeBinaryFile = (path: string, data: Uint8Array) =>
  invoke<null>('write_binary_file', { path, data });
export const readBinaryFile = (path: string) => invoke<Bytes>('read_binary_file', { path });
export const readFileBytes = (path: string) => invoke<ArrayBuffer>('read_file_bytes', { path });
export const writeBase64File = (path: string, data: string) => invoke<null>('write_base64_file', { path, data });
export const copyFileTo = (src: string, dst: string) => invoke<null>('copy_file_to', { src, dst });
export const pathsReadable = (paths: string[]) => invoke<boolean[]>('paths_readable', { paths });
export const safeWriteTextFile = (path: string, content: string, expectedContent: string) =>
  invoke<SafeWriteTextResult>('safe_write_text_file', { path, content, expectedContent });
export const safeWriteBinaryFile = (path: string, data: Uint8Array, expectedData: Uint8Array) =>
  invoke<SafeWriteTextResult>('safe_write_binary_file', { path, data, expectedData });
export const replaceBase64File = (path: string, data: string) => invoke<null>('replace_base64_file', { path, data });
export const listFileVersions = (path: string) => invoke<FileVersionEntry[]>('list_file_versions', { path });
export const readFileVersion = (path: string, versionId: string) =>
  invoke<Bytes>('read_file_version', { path, versionId });
export const deleteFileVersion = (path: string, versionId: string) =>
  invoke<null>('delete_file_version', { path, versionId });
export const readAppData = (name: string) => invoke<string>('read_app_data', { name });
export const writeAppData = (name: string, content: string) => invoke<null>('write_app_data', { name, content });
export const appDataDir = () => invoke<string>('app_data_dir');
export const writeDebugLog = (content: string) => invoke<null>('write_debug_log', { content });
export const listOpenRequestFiles = () => invoke<OpenRequestFile[]>('list_open_request_files');
export const removeOpenRequestFile = (name: string) => invoke<null>('remove_open_request_file', { name });
export const writeOpenResultFile = (name: string, content: string) =>
  invoke<null>('write_open_result_file', { name, content });
export const listDir = (path: string) => invoke<DirEntry[]>('list_dir', { path });
export const listDirDeep = (path: string, maxDepth: number | null = null, maxFiles: number | null = null) =>
  invoke<DeepScan>('list_dir_deep', { path, maxDepth, maxFiles });
export const statFiles = (paths: string[]) => invoke<FileMeta[]>('stat_files', { paths });
export const isDirectory = (path: string) => invoke<boolean>('is_directory', { path });
export const moveIntoDir = (from: string, dir: string) => invoke<string>('move_into_dir', { from, dir });
export const moveFileBack = (from: string, to: string) => invoke<null>('move_file_back', { from, to });
export const renameFile = (from: string, to: string) => invoke<null>('rename_file', { from, to });
export const uniquePathInDir = (dir: string, name: string) => invoke<string>('unique_path_in_dir', { dir, name });
export const revealInFinder = (path: string) => invoke<null>('reveal_in_finder', { path });
export const openExternal = (url: string) => invoke<null>('open_external', { url });
export const sandboxRememberPath = (path: string) => invoke<null>('sandbox_remember_path', { path });
export const saveMarkdownAsset = (docPath: string, name: string, data: string) =>
  invoke<string>('save_markdown_asset', { docPath, name, data });
export const copyMarkdownAsset = (docPath: string, source: string) =>
  invoke<string>('copy_markdown_asset', { docPath, source });
export const inspectSaveTarget = (path: string) => invoke<SaveTarget>('inspect_save_target', { path });
