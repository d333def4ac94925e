// Which text encoding a DXF's bytes are in: valid UTF-8 is read as UTF-8, anything else by the
// header's $DWGCODEPAGE (older drawings store their texts in the code page they were made in).

const CODE_PAGES: Record<string, string> = {
  ANSI_936: 'gbk',
  ANSI_950: 'big5',
  ANSI_932: 'shift_jis',
  ANSI_949: 'euc-kr',
  ANSI_1250: 'windows-1250',
  ANSI_1251: 'windows-1251',
  ANSI_1252: 'windows-1252',
  ANSI_1253: 'windows-1253',
  ANSI_1254: 'windows-1254',
  ANSI_1255: 'windows-1255',
  ANSI_1256: 'windows-1256',
  ANSI_1257: 'windows-1257',
  ANSI_1258: 'windows-1258',
};

// The header comes first; its code page is found well inside this many bytes.
const HEADER_SCAN = 1 << 20;

function isUtf8(bytes: Uint8Array): boolean {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

/** The value of the header variable $DWGCODEPAGE, or null. */
export function dxfCodePage(bytes: Uint8Array): string | null {
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, HEADER_SCAN));
  const found = /\r?\n\s*\$DWGCODEPAGE\s*\r?\n\s*3\s*\r?\n([^\r\n]*)/i.exec(head);
  return found ? found[1]!.trim() : null;
}

/** The TextDecoder label to read the drawing's texts with. */
export function dxfEncoding(bytes: Uint8Array): string {
  if (isUtf8(bytes)) return 'utf-8';
  const page = dxfCodePage(bytes)?.toUpperCase();
  return (page && CODE_PAGES[page]) ?? 'windows-1252';
}

export function decodeDxf(bytes: Uint8Array): string {
  return new TextDecoder(dxfEncoding(bytes)).decode(bytes);
}
