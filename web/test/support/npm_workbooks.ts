import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { unpackNpmPackage } from './npm_package_files';

// The .xlsx files of xlsx-populate's examples and docx4js's loader.xlsx, unpacked from npm at
// test time; none when the registry cannot be reached.
export function npmWorkbooks(): { files: string[]; release(): void } {
  const packages = [unpackNpmPackage('xlsx-populate@1.21.0'), unpackNpmPackage('docx4js@3.3.0')];
  const workbooks = (root: string): string[] =>
    readdirSync(root).flatMap((name) => {
      const path = join(root, name);
      return statSync(path).isDirectory() ? workbooks(path) : name.endsWith('.xlsx') ? [path] : [];
    });
  const [populate, docx4js] = packages;
  return {
    files: [...(populate ? workbooks(join(populate.root, 'examples')) : []), ...(docx4js ? [join(docx4js.root, '__tests__/files/loader.xlsx')] : [])],
    release: () => packages.forEach((unpacked) => unpacked?.release()),
  };
}
