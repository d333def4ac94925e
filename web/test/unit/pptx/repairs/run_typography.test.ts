import { expect, test } from 'vitest';
import { runTypography } from '../../../../src/views/pptx/repairs/run_typography';

test.each([
  [{ spc: '300' }, { letterSpacing: '3px' }],
  [{ spc: '-150' }, { letterSpacing: '-1.5px' }],
  [{ spc: '400001' }, {}],
  [{ spc: '1.5' }, {}],
  [{ cap: 'all' }, { textTransform: 'uppercase' }],
  [{ cap: 'small' }, { fontVariantCaps: 'small-caps' }],
  [{ baseline: '30000' }, { verticalAlign: '30%' }],
  [{ baseline: '-25000' }, { verticalAlign: '-25%' }],
  [{ baseline: '0' }, {}],
  [{ baseline: '100001' }, {}],
  [{ u: 'sng' }, { textDecorationLine: 'underline', textDecorationStyle: 'solid', textDecorationSkipInk: 'none' }],
  [{ u: 'wavyHeavy' }, { textDecorationLine: 'underline', textDecorationStyle: 'wavy', textDecorationSkipInk: 'none', textDecorationThickness: '0.12em' }],
  [{ u: 'words' }, {}],
  [{ u: 'none' }, { textDecorationLine: 'none' }],
  [{ strike: 'dblStrike' }, { textDecorationLine: 'line-through', textDecorationStyle: 'double' }],
  [{ strike: 'noStrike' }, { textDecorationLine: 'none' }],
  [{ u: 'dash', strike: 'sngStrike' }, { textDecorationLine: 'underline line-through', textDecorationStyle: 'dashed', textDecorationSkipInk: 'none' }],
])('%o -> %o', (attrs, declarations) => expect(runTypography({ attrs })).toEqual(declarations));
