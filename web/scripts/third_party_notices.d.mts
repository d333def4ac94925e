export interface NoticeComponent {
  name: string;
  version: string;
  license: string;
  homepage?: string;
  notice?: string;
  text: string;
}
export interface Notices {
  generated: string;
  count: number;
  tally: Record<string, number>;
  dualLicenseChoice: Record<string, { chosen: string; of: string[] }>;
  components: NoticeComponent[];
}
export const DEBIAN_PACKAGES: string[];
export function productionPackages(lock: unknown, root?: string): { name: string; version: string; dir: string }[];
export function licenceName(manifest: Record<string, unknown>, fallback?: unknown): string;
export function chooseLicence(expression: string): { chosen: string; of: string[] } | null;
export function buildNotices(options: { lock: unknown; root?: string; debian?: string[]; spdx: Record<string, { licenseText: string }>; today?: Date }): Notices;
export function noticesText(notices: Notices): string;
