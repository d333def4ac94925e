// Everything tables add to the editor: the advanced table's view and the GFM column resize.
import type { Plugin } from '@milkdown/kit/prose/state';
import type { UiLanguage } from '../../i18n/translate';
import { advancedTableViewPlugin } from './advanced_table_view';
import type { ShowNotice } from './editor_notice';
import { gfmTableResizePlugin } from './gfm_table_resize';

export const tablePlugins = (options: { language: UiLanguage; notice: ShowNotice }): Plugin[] => [advancedTableViewPlugin(options.language), gfmTableResizePlugin(options)];
