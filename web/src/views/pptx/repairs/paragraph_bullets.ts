import { formatAutoNumber, type AutoNumberCounter } from './auto_numbers';
import { cssColour, percentage, resolveColour, type ColourContext, type Rgba } from './colour_model';
import { drawnColour, pxOf, setDeclarations } from './drawn_style';
import { attr, child, type ModelElement } from './model_xml';
import { chainChild, fontSizeOf } from './paragraph_format';
import { fontFamilyList, type ThemeFonts } from './run_fonts';

// The bullet pptx-preview draws before a paragraph's runs: its character or automatic number,
// font, size and colour as the paragraph's properties give them.

const CHOICES = ['a:buNone', 'a:buChar', 'a:buAutoNum', 'a:buBlip'];

export type BulletChoice = { kind: 'char'; char: string } | { kind: 'number'; type: string; startAt?: number } | null;

// The last chain entry naming a bullet decides; without one, pptx-preview's own reading.
export function bulletChoice(chain: ModelElement[], modelProps: Record<string, unknown>): BulletChoice {
  for (let i = chain.length - 1; i >= 0; i--) {
    const name = CHOICES.find((candidate) => child(chain[i], candidate));
    if (!name) continue;
    const element = child(chain[i], name);
    if (name === 'a:buChar') return attr(element, 'char') ? { kind: 'char', char: attr(element, 'char')! } : null;
    if (name !== 'a:buAutoNum') return null;
    const type = attr(element, 'type') ?? (typeof modelProps.buAutoNum === 'string' ? modelProps.buAutoNum : undefined);
    const startAt = attr(element, 'startAt');
    return type ? { kind: 'number', type, ...(startAt !== undefined ? { startAt: Number(startAt) } : {}) } : null;
  }
  if (typeof modelProps.buAutoNum === 'string') return { kind: 'number', type: modelProps.buAutoNum };
  if (typeof modelProps.buChar === 'string') return { kind: 'char', char: modelProps.buChar };
  return null;
}

export interface BulletInput {
  p: HTMLElement;
  // The drawn run elements, in order; the bullet is the one SPAN before them.
  runs: Element[];
  chain: ModelElement[];
  modelProps: Record<string, unknown>;
  level: number;
  numbers: AutoNumberCounter;
  theme: ThemeFonts;
  language: string;
  colourContext: (placeholder: () => Rgba | null) => ColourContext;
}

function drawnBullet(p: HTMLElement, runs: Element[]): HTMLElement | null {
  const before = Array.from(p.children).filter((element) => !runs.includes(element) && !element.hasAttribute('data-pptx-cached-field'));
  const [bullet] = before;
  return runs.length > 0 && before.length === 1 && bullet instanceof HTMLElement && bullet.tagName === 'SPAN' && bullet.nextElementSibling === runs[0] ? bullet : null;
}

// Answers whether the bullet changed.
export function formatBullet({ p, runs, chain, modelProps, level, numbers, theme, language, colourContext }: BulletInput): boolean {
  const choice = bulletChoice(chain, modelProps);
  const bullet = choice && drawnBullet(p, runs);
  if (!choice || !bullet) return false;
  let changed = false;
  const write = (name: string, value: string) => {
    if (bullet.getAttribute(name) === value) return;
    bullet.setAttribute(name, value);
    changed = true;
  };
  let text: string | null;
  if (choice.kind === 'number') {
    const value = numbers.next(level, choice.startAt);
    text = formatAutoNumber(choice.type, value);
    if (text !== null) {
      write('data-pptx-auto-number', choice.type);
      write('data-pptx-auto-number-value', String(value));
    }
  } else {
    text = choice.char;
    write('data-pptx-bullet-character', text);
  }
  if (text !== null && bullet.textContent !== text) {
    bullet.textContent = text;
    changed = true;
  }
  const declarations: Record<string, string> = {};
  const typeface = attr(chainChild(chain, 'a:buFont'), 'typeface');
  const fonts = typeface ? fontFamilyList([typeface], theme, language, text ?? '') : null;
  if (fonts) declarations['font-family'] = fonts;
  const points = Number(attr(chainChild(chain, 'a:buSzPts'), 'val'));
  const share = percentage(attr(chainChild(chain, 'a:buSzPct'), 'val'));
  const firstRunSize = runs[0] instanceof HTMLElement && pxOf(runs[0].style.fontSize) > 0 ? pxOf(runs[0].style.fontSize) : fontSizeOf(p);
  if (Number.isInteger(points) && points > 0 && points <= 400_000) declarations['font-size'] = `${points / 100}px`;
  else if (share !== null && share > 0 && share <= 4) declarations['font-size'] = `${Number((share * firstRunSize).toFixed(4))}px`;
  const current = () => drawnColour(bullet);
  const colour = resolveColour(chainChild(chain, 'a:buClr'), colourContext(current));
  if (colour) declarations.color = cssColour(colour);
  if (setDeclarations(bullet, declarations)) changed = true;
  return changed;
}
