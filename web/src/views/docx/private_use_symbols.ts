// Symbol and Wingdings bullets come out of Word as private-use characters that no font here draws.
const SYMBOLS: Record<number, string> = {
  0xf0b7: '•',
  0xf0a7: '▪',
  0xf06e: '■',
  0xf075: '◆',
  0xf0d8: '➢',
  0xf0fc: '✓',
  0xf0a8: '❑',
  0xf0e0: '◈',
  0xf0b0: '°',
  0xf06f: '○',
  0xf0d2: '·',
};

const PRIVATE_SYMBOL = /[\uf000-\uf0ff]/g;

export function mapPrivateUseSymbols(text: string): string {
  return text.replace(PRIVATE_SYMBOL, (symbol) => SYMBOLS[symbol.charCodeAt(0)] ?? '•');
}

// Maps the characters in every text node and style element under `root`; answers how many nodes changed.
export function mapPrivateUseSymbolsIn(root: ParentNode, styles: Iterable<HTMLStyleElement> = []): number {
  let changed = 0;
  const swap = (node: Node) => {
    const text = node.textContent ?? '';
    PRIVATE_SYMBOL.lastIndex = 0;
    if (!PRIVATE_SYMBOL.test(text)) return;
    node.textContent = mapPrivateUseSymbols(text);
    changed++;
  };
  const document = (root as Node).ownerDocument ?? (root as Document);
  const walker = document.createTreeWalker(root as Node, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) swap(node);
  for (const style of styles) swap(style);
  return changed;
}
