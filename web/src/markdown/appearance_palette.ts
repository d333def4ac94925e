// The fixed palette of text and background colours that the controlled tags may carry.
export interface PaletteColour {
  readonly token: string;
  readonly names: readonly [zh: string, en: string];
  readonly text: string;
  readonly background: string;
  readonly soft: boolean;
}

export const APPEARANCE_PALETTE: readonly PaletteColour[] = [
  { token: 'gray', names: ['灰色', 'Gray'], text: '#646a73', background: '#eff0f1', soft: false },
  { token: 'red', names: ['红色', 'Red'], text: '#d83931', background: '#fde2e2', soft: false },
  { token: 'orange', names: ['橙色', 'Orange'], text: '#d46b08', background: '#feead2', soft: false },
  { token: 'yellow', names: ['黄色', 'Yellow'], text: '#8f6b00', background: '#fff1b8', soft: false },
  { token: 'green', names: ['绿色', 'Green'], text: '#2b7a4b', background: '#d9f5e5', soft: false },
  { token: 'blue', names: ['蓝色', 'Blue'], text: '#245bdb', background: '#dbeafe', soft: false },
  { token: 'purple', names: ['紫色', 'Purple'], text: '#7e45b8', background: '#eee2ff', soft: false },
  { token: 'soft-gray', names: ['浅灰', 'Soft gray'], text: '#646a73', background: '#f5f6f7', soft: true },
  { token: 'medium-gray', names: ['中灰', 'Medium gray'], text: '#4e5969', background: '#dfe1e4', soft: true },
  { token: 'pink', names: ['粉色', 'Pink'], text: '#c23a77', background: '#fbd6e8', soft: true },
  { token: 'peach', names: ['桃色', 'Peach'], text: '#b75d0a', background: '#fde0c2', soft: true },
  { token: 'lemon', names: ['柠檬黄', 'Lemon'], text: '#8f6b00', background: '#fff59d', soft: true },
  { token: 'mint', names: ['薄荷绿', 'Mint'], text: '#237b4b', background: '#ccebd7', soft: true },
  { token: 'sky', names: ['天蓝', 'Sky'], text: '#2b5fd9', background: '#cddcff', soft: true },
  { token: 'lavender', names: ['薰衣草紫', 'Lavender'], text: '#7547a8', background: '#ddccf5', soft: true },
];

const BY_TOKEN = new Map(APPEARANCE_PALETTE.map((colour) => [colour.token, colour]));

export function isPaletteToken(value: unknown): value is string {
  return typeof value === 'string' && BY_TOKEN.has(value);
}

export function paletteColour(token: string): PaletteColour | undefined {
  return BY_TOKEN.get(token);
}
