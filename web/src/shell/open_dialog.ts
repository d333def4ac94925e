import { dialog, type DialogFilter } from '../bridge/plugins';
import type { Lookup } from '../i18n/translate';

export function openDialogFilters(t: Lookup): DialogFilter[] {
  return [
    { name: t('fltAllFiles'), extensions: ['*'] },
    { name: t('fmtCad'), extensions: ['dwg', 'dxf'] },
    { name: t('fmtSkp'), extensions: ['skp'] },
    { name: `${t('fmtRhino')} / Grasshopper`, extensions: ['3dm', 'gh'] },
    { name: t('fmtBlend'), extensions: ['blend'] },
    {
      name: t('fltDocMedia'),
      extensions: [
        'md', 'markdown', 'txt', 'text', 'html', 'htm', 'pdf', 'ai', 'cdr', 'docx', 'doc', 'pptx', 'ppt', 'xlsx',
        'xls', 'xlsm', 'png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'ico', 'mp4', 'mov', 'webm', 'm4v', 'wav',
        'mp3', 'm4a', 'aac', 'flac', 'ogg',
      ],
    },
    {
      name: t('fltTextCode'),
      extensions: [
        'json', 'csv', 'xml', 'yaml', 'yml', 'toml', 'ini', 'log', 'js', 'ts', 'jsx', 'tsx', 'py', 'rs', 'go', 'java',
        'c', 'cpp', 'h', 'css', 'scss', 'sh', 'sql', 'vue', 'svelte',
      ],
    },
  ];
}

// The system's open dialog: the chosen paths; nothing when cancelled or failed.
// Touch devices of Apple get no filters.
export async function chooseFilesToOpen(t: Lookup, withFilters: boolean): Promise<string[]> {
  try {
    const answer = await dialog.open({ multiple: true, ...(withFilters ? { filters: openDialogFilters(t) } : {}) });
    if (answer === null) return [];
    return (Array.isArray(answer) ? answer : [answer]).filter((path) => typeof path === 'string');
  } catch {
    return [];
  }
}
