import { strFromU8, strToU8, unzipSync, zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { writeSlideEdits, type PptxTextEdit } from '../../../src/views/pptx/pptx_text_edits';

const slide = (...texts: string[]) => `<p:sld><p:cSld><p:spTree>${texts.map((text) => `<p:sp><a:r><a:t>${text}</a:t></a:r></p:sp>`).join('')}</p:spTree></p:cSld></p:sld>`;

function deck(slides: string[], extra: Record<string, string> = {}): Uint8Array {
  const members = { ...Object.fromEntries(slides.map((xml, i) => [`ppt/slides/slide${i + 1}.xml`, xml])), ...extra };
  return zipSync(Object.fromEntries(Object.entries(members).map(([name, xml]) => [name, strToU8(xml)])));
}

const NAMES = ['ppt/slides/slide1.xml', 'ppt/slides/slide2.xml'];

function write(slides: string[], edits: PptxTextEdit[], extra: Record<string, string> = {}) {
  const outcome = writeSlideEdits(deck(slides, extra), NAMES, edits);
  const members = unzipSync(outcome.bytes);
  return { ...outcome, text: (name: string) => strFromU8(members[name]!) };
}

describe('writeSlideEdits', () => {
  it.each([
    { name: 'an ampersand, escaped both ways', slides: [slide('Q&amp;A'), slide('x')], edit: { orig: 'Q&A', text: 'R&D <now>', slideIdx: 0 }, slide1: slide('R&amp;D &lt;now&gt;') },
    { name: 'escaped quotes', slides: [slide('say &quot;hi&quot; it&apos;s'), slide('x')], edit: { orig: 'say "hi" it\'s', text: '"bye"', slideIdx: 0 }, slide1: slide('&quot;bye&quot;') },
    { name: 'a unique text on an unknown slide', slides: [slide('a'), slide('Title')], edit: { orig: 'Title', text: 'Heading', slideIdx: -1 }, slide1: slide('a') },
    { name: 'a text also on another slide, on its own slide', slides: [slide('Same'), slide('Same')], edit: { orig: 'Same', text: 'New', slideIdx: 0 }, slide1: slide('New') },
  ])('applies $name', ({ slides, edit, slide1 }) => {
    const outcome = write(slides, [edit]);
    expect({ applied: outcome.applied, failed: outcome.failed.length }).toEqual({ applied: 1, failed: 0 });
    expect(outcome.text('ppt/slides/slide1.xml')).toBe(slide1);
  });

  it('applies a unique text on an unknown slide where it is', () => {
    expect(write([slide('a'), slide('Title')], [{ orig: 'Title', text: 'Heading', slideIdx: -1 }]).text('ppt/slides/slide2.xml')).toBe(slide('Heading'));
  });

  it.each([
    { name: 'a text in two shapes of its slide', slides: [slide('Twice', 'Twice'), slide('x')], edit: { orig: 'Twice', text: 'Once', slideIdx: 0 } },
    { name: 'a text on two slides, slide unknown', slides: [slide('Same'), slide('Same')], edit: { orig: 'Same', text: 'New', slideIdx: -1 } },
    { name: 'a text on another slide only', slides: [slide('a'), slide('Elsewhere')], edit: { orig: 'Elsewhere', text: 'Here', slideIdx: 0 } },
    { name: 'a text split over two runs', slides: ['<a:t>Hel</a:t><a:t>lo</a:t>', slide('x')], edit: { orig: 'Hello', text: 'Bye', slideIdx: 0 } },
    { name: 'quotes stored unescaped', slides: [slide('say "hi"'), slide('x')], edit: { orig: 'say "hi"', text: 'bye', slideIdx: 0 } },
    { name: 'a control character in the new text', slides: [slide('Title'), slide('x')], edit: { orig: 'Title', text: 'Ti\u0001tle', slideIdx: 0 } },
  ])('fails $name and changes nothing', ({ slides, edit }) => {
    const base = deck(slides);
    const outcome = writeSlideEdits(base, NAMES, [edit]);
    expect({ applied: outcome.applied, failed: outcome.failed }).toEqual({ applied: 0, failed: [edit] });
    expect(outcome.bytes).toEqual(base);
  });

  it('writes the edits that found a place and reports the rest', () => {
    const edits = [
      { orig: 'Title', text: 'Heading', slideIdx: 0 },
      { orig: 'Twice', text: 'Once', slideIdx: 1 },
    ];
    const outcome = write([slide('Title'), slide('Twice', 'Twice')], edits);
    expect({ applied: outcome.applied, failed: outcome.failed }).toEqual({ applied: 1, failed: [edits[1]] });
    expect(outcome.changed).toEqual(['ppt/slides/slide1.xml']);
    expect(outcome.text('ppt/slides/slide1.xml')).toBe(slide('Heading'));
  });

  it('lets later edits see earlier ones', () => {
    const outcome = write([slide('One', 'Two'), slide('x')], [
      { orig: 'One', text: 'Three', slideIdx: 0 },
      { orig: 'Three', text: 'Four', slideIdx: 0 },
    ]);
    expect(outcome.text('ppt/slides/slide1.xml')).toBe(slide('Four', 'Two'));
  });

  it('searches slides only and keeps every other member as it was', () => {
    const notes = '<p:notes><a:t>Title</a:t></p:notes>';
    const outcome = write([slide('Title'), slide('x')], [{ orig: 'Title', text: 'New', slideIdx: -1 }], { 'ppt/notesSlides/notesSlide1.xml': notes });
    expect(outcome.applied).toBe(1);
    expect(outcome.text('ppt/notesSlides/notesSlide1.xml')).toBe(notes);
    expect(outcome.text('ppt/slides/slide2.xml')).toBe(slide('x'));
  });
});
