// A Word package written as text: the body streams through the deflater in slices as it is
// produced, so a large document never exists as one object tree or one string.
import { Zip, ZipDeflate, strToU8 } from 'fflate';

export const W_NS = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const R_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const RELATIONSHIP = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PACKAGE_RELS = 'http://schemas.openxmlformats.org/package/2006/relationships';
const XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
// Encoded and deflated once this many characters are waiting.
const SLICE = 1 << 20;

// Characters XML 1.0 cannot hold (controls, lone surrogates, U+FFFE/U+FFFF) are dropped:
// one of them makes Word refuse the whole file.
const NOT_XML = /[\0-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function xmlText(text: string): string {
  return text.replace(NOT_XML, '').replace(/[&<>"]/g, (char) => ESCAPES[char]!);
}

export class WordPackageWriter {
  private readonly chunks: Uint8Array[] = [];
  private readonly zip = new Zip((error, data) => {
    if (error) throw error;
    this.chunks.push(data);
  });
  private readonly body = new ZipDeflate('word/document.xml', { level: 6 });
  private pending: string[] = [];
  private pendingLength = 0;
  private readonly links = new Map<string, string>();

  constructor() {
    this.zip.add(this.body);
    this.write(`${XML_HEAD}<w:document xmlns:w="${W_NS}" xmlns:r="${R_NS}"><w:body>`);
  }

  write(xml: string): void {
    this.pending.push(xml);
    this.pendingLength += xml.length;
    if (this.pendingLength >= SLICE) this.flush(false);
  }

  // The relationship id of an outside link.
  link(href: string): string {
    let id = this.links.get(href);
    if (id === undefined) {
      id = `rIdLink${this.links.size + 1}`;
      this.links.set(href, id);
    }
    return id;
  }

  finish(parts: { styles: string; numbering: string; sectionProperties: string }): Uint8Array {
    this.write(`${parts.sectionProperties}</w:body></w:document>`);
    this.flush(true);
    this.member('[Content_Types].xml', contentTypes());
    this.member('_rels/.rels', packageRels());
    this.member('word/_rels/document.xml.rels', documentRels(this.links));
    this.member('word/styles.xml', `${XML_HEAD}${parts.styles}`);
    this.member('word/numbering.xml', `${XML_HEAD}${parts.numbering}`);
    this.zip.end();
    const out = new Uint8Array(this.chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  private flush(final: boolean): void {
    const text = this.pending.join('');
    this.pending = [];
    this.pendingLength = 0;
    this.body.push(strToU8(text), final);
  }

  private member(name: string, xml: string): void {
    const file = new ZipDeflate(name, { level: 6 });
    this.zip.add(file);
    file.push(strToU8(xml), true);
  }
}

function contentTypes(): string {
  const main = 'application/vnd.openxmlformats-officedocument.wordprocessingml';
  return (
    `${XML_HEAD}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
    '<Default Extension="xml" ContentType="application/xml"/>' +
    `<Override PartName="/word/document.xml" ContentType="${main}.document.main+xml"/>` +
    `<Override PartName="/word/styles.xml" ContentType="${main}.styles+xml"/>` +
    `<Override PartName="/word/numbering.xml" ContentType="${main}.numbering+xml"/>` +
    '</Types>'
  );
}

const relationship = (id: string, type: string, target: string, external = false) =>
  `<Relationship Id="${id}" Type="${RELATIONSHIP}/${type}" Target="${xmlText(target)}"${external ? ' TargetMode="External"' : ''}/>`;

function packageRels(): string {
  return `${XML_HEAD}<Relationships xmlns="${PACKAGE_RELS}">${relationship('rId1', 'officeDocument', 'word/document.xml')}</Relationships>`;
}

function documentRels(links: Map<string, string>): string {
  const own = relationship('rIdStyles', 'styles', 'styles.xml') + relationship('rIdNumbering', 'numbering', 'numbering.xml');
  const outside = [...links].map(([href, id]) => relationship(id, 'hyperlink', href, true)).join('');
  return `${XML_HEAD}<Relationships xmlns="${PACKAGE_RELS}">${own}${outside}</Relationships>`;
}
