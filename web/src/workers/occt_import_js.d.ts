declare module 'occt-import-js' {
  import type { StepImporter } from './step_import';
  const occtimportjs: (overrides?: { locateFile?: (path: string) => string }) => Promise<StepImporter>;
  export default occtimportjs;
}
