export * from './app_commands';
export * from './doc_commands';
export * from './file_commands';
export type * from './records';
export * from './updater_commands';
