// The selection toolbar's texts in the two interface languages.
import type { UiLanguage } from '../../i18n/translate';
import type { AlignmentValue } from '../../markdown/editor/alignment_commands';

export interface ShellTexts {
  toolbar: string;
  blockType: string;
  convert: string;
  otherHeadings: string;
  alignment: string;
  align: Record<AlignmentValue, string>;
  mixedAlignment: string;
  indent: string;
  outdent: string;
  underline: string;
  link: string;
  linkPlaceholder: string;
  confirm: string;
  colors: string;
  textColour: string;
  backgroundColour: string;
  defaultColour: string;
  mixedColours: string;
  restoreDefault: string;
  more: string;
  moreActions: string;
  formula: string;
  clear: string;
}

const ZH: ShellTexts = {
  toolbar: '选区工具', blockType: '区块类型', convert: '转换区块类型', otherHeadings: '其他标题',
  alignment: '缩进与对齐', align: { left: '左对齐', center: '居中对齐', right: '右对齐' }, mixedAlignment: '多种对齐', indent: '增加缩进', outdent: '减少缩进',
  underline: '下划线', link: '链接', linkPlaceholder: '粘贴或输入链接', confirm: '确认',
  colors: '文字与背景颜色', textColour: '字体颜色', backgroundColour: '背景颜色', defaultColour: '默认', mixedColours: '多种颜色', restoreDefault: '恢复默认',
  more: '更多', moreActions: '更多选区操作', formula: '行内公式', clear: '清除格式',
};

const EN: ShellTexts = {
  toolbar: 'Selection tools', blockType: 'Block type', convert: 'Convert block type', otherHeadings: 'Other headings',
  alignment: 'Alignment', align: { left: 'Left align', center: 'Center align', right: 'Right align' }, mixedAlignment: 'Mixed alignment', indent: 'Increase indent', outdent: 'Decrease indent',
  underline: 'Underline', link: 'Link', linkPlaceholder: 'Paste or enter a link', confirm: 'Confirm',
  colors: 'Text and background color', textColour: 'Text color', backgroundColour: 'Background color', defaultColour: 'Default', mixedColours: 'Mixed', restoreDefault: 'Restore default',
  more: 'More', moreActions: 'More selection actions', formula: 'Inline formula', clear: 'Clear formatting',
};

export const shellTexts = (language: UiLanguage): ShellTexts => (language === 'en' ? EN : ZH);

