// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { translate } from '../../../src/i18n/translate';
import { outlineRows, sheetsFromJson, sheetsFromXml, shownTitle, topicCount, type Sheet, type Topic } from '../../../src/views/xmind/xmind_document';

// Placeholders as the Chinese interface shows them.
const zh = translate('zh');
const sheetTitles = (sheets: Sheet[]) => sheets.map((sheet) => shownTitle(sheet.title, zh));

// Titles as an indented outline, notes after a bar.
const outline = (root: Topic, collapsed = new Set<number>()) =>
  outlineRows(root, collapsed).map(({ topic, depth }) => `${'  '.repeat(depth)}${shownTitle(topic.title, zh)}${topic.note ? ` | ${topic.note}` : ''}`);

describe('content.json', () => {
  test('sheets, titles, notes and attached children', () => {
    const sheets = sheetsFromJson(
      JSON.stringify([
        {
          title: 'Plan',
          rootTopic: {
            title: 'Trip',
            notes: { plain: { content: 'pack light' } },
            children: { attached: [{ title: 'Train', children: { attached: [{ title: 'Seat' }] } }, { title: '   ' }], detached: [{ title: 'Loose' }] },
          },
        },
        { title: '', rootTopic: {} },
      ]),
    );
    expect(sheetTitles(sheets)).toEqual(['Plan', '画布 2']);
    expect(outline(sheets[0]!.root)).toEqual(['Trip | pack light', '  Train', '    Seat', '  (无标题)']);
    expect(outline(sheets[1]!.root)).toEqual(['(无标题)']);
  });

  test('one sheet object counts as a list of one', () => {
    expect(sheetsFromJson(JSON.stringify({ title: 'Only', rootTopic: { title: 'R' } })).map((sheet) => sheet.title)).toEqual(['Only']);
  });

  test('titles are kept untrimmed when they are not blank', () => {
    expect(sheetsFromJson(JSON.stringify({ rootTopic: { title: ' spaced ' } }))[0]!.root.title).toBe(' spaced ');
  });

  test('a map nested 100,000 deep is read and listed without exhausting the stack', () => {
    const depth = 100_000;
    const text = `{"rootTopic":${'{"title":"t","children":{"attached":['.repeat(depth)}{"title":"leaf"}${']}}'.repeat(depth)}}`;
    const root = sheetsFromJson(text)[0]!.root;
    expect(topicCount(root)).toBe(depth + 1);
    expect(outlineRows(root, new Set()).at(-1)).toMatchObject({ depth, topic: { title: 'leaf' } });
  }, 30_000);

  test('bad JSON fails with the parser\'s text', () => {
    expect(() => sheetsFromJson('{"title": ')).toThrow(SyntaxError);
  });
});

describe('content.xml', () => {
  const xml = (body: string) => `<?xml version="1.0"?><xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0">${body}</xmap-content>`;

  test('attached children only; detached topics are left out', () => {
    const sheets = sheetsFromXml(
      xml(`<sheet><topic><title> Root </title><children>
        <topics type="detached"><topic><title>Floating</title></topic></topics>
        <topics type="attached"><topic><title>A</title></topic><topic><title> </title></topic></topics>
      </children></topic><title>First</title></sheet>`),
    );
    expect(sheetTitles(sheets)).toEqual(['First']);
    expect(outline(sheets[0]!.root)).toEqual(['Root', '  A', '  (无标题)']);
  });

  test('placeholders for a sheet without title or topic', () => {
    const sheets = sheetsFromXml(xml('<sheet></sheet><sheet><title>Two</title></sheet>'));
    expect(sheets.map((sheet) => [shownTitle(sheet.title, zh), shownTitle(sheet.root.title, zh)])).toEqual([['画布 1', '(空)'], ['Two', '(空)']]);
    expect(sheets.map((sheet) => shownTitle(sheet.title, translate('en')))).toEqual(['Sheet 1', 'Two']);
  });

  test('a document without sheets gives none, and broken XML fails', () => {
    expect(sheetsFromXml(xml(''))).toEqual([]);
    expect(() => sheetsFromXml('<xmap-content><sheet>')).toThrow();
  });
});

test('a collapsed topic hides its subtree only', () => {
  const [sheet] = sheetsFromJson(JSON.stringify({ rootTopic: { title: 'R', children: { attached: [{ title: 'A', children: { attached: [{ title: 'A1' }] } }, { title: 'B' }] } } }));
  const a = sheet!.root.children[0]!;
  expect(outline(sheet!.root, new Set([a.id]))).toEqual(['R', '  A', '  B']);
});
