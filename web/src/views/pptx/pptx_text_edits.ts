import { openOfficePackage } from '../office/office_package_members';

// Writes slide text corrected on the drawn deck back into the slide XML: an edit replaces the
// one element whose whole content is its original text. Text found nowhere, or in more than
// one place, has no safe place and fails; the other edits are still written.

export interface PptxTextEdit {
  orig: string;
  text: string;
  // The drawn slide the text is on, or -1 when that is not known.
  slideIdx: number;
}

export interface PptxEditOutcome {
  bytes: Uint8Array;
  applied: number;
  // The edits that failed, as given.
  failed: PptxTextEdit[];
  changed: string[];
}

const SLIDE_MEMBER = /^ppt\/slides\/slide\d+\.xml$/;
const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
// Tab, line feed, carriage return and the characters XML allows beyond the controls.
const XML_FORBIDDEN = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/u;

export const escapeXmlText = (text: string) => text.replace(/[&<>"']/g, (character) => ENTITIES[character]!);

function occurrences(text: string, needle: string): number[] {
  const found: number[] = [];
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) found.push(at);
  return found;
}

// `slideNames`: the slides' member names in the drawn order.
export function writeSlideEdits(base: Uint8Array, slideNames: string[], edits: PptxTextEdit[]): PptxEditOutcome {
  const pkg = openOfficePackage(base);
  const slides = pkg.names.filter((name) => SLIDE_MEMBER.test(name));
  const texts = new Map(slides.map((name) => [name, pkg.readText(name)]));
  let applied = 0;
  const failed: PptxTextEdit[] = [];
  for (const edit of edits) {
    const own = slideNames[edit.slideIdx];
    const searched = own !== undefined && texts.has(own) ? [own] : slides;
    const needle = `>${escapeXmlText(edit.orig)}<`;
    const hits = searched.flatMap((member) => occurrences(texts.get(member)!, needle).map((at) => ({ member, at })));
    const [hit] = hits;
    if (hits.length !== 1 || edit.orig === '' || XML_FORBIDDEN.test(edit.text)) {
      failed.push(edit);
      continue;
    }
    const xml = texts.get(hit!.member)!;
    texts.set(hit!.member, `${xml.slice(0, hit!.at)}>${escapeXmlText(edit.text)}<${xml.slice(hit!.at + needle.length)}`);
    applied++;
  }
  const changed = new Map([...texts].filter(([name, text]) => pkg.readText(name) !== text));
  return { bytes: changed.size > 0 ? pkg.withMembers(changed) : base.slice(), applied, failed, changed: [...changed.keys()] };
}
