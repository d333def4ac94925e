import { describe, expect, test } from 'vitest';
import { relocateLocalImages } from '../../../src/documents/save/relocate_images';

// Copies answer "{stem}.assets/{name}"; sources named "broken" fail.
function copier() {
  const copies: string[] = [];
  const copy = async (docPath: string, source: string) => {
    copies.push(source);
    if (source.includes('broken')) throw new Error('no such file');
    const stem = docPath.split('/').pop()!.replace(/\.[^.]*$/, '');
    return `${stem}.assets/${source.split('/').pop()}`;
  };
  return { copies, copy };
}

describe('pictures follow a Markdown file saved elsewhere', () => {
  test.each<[string, string, string, number]>([
    ['a bare reference', '![a](pics/a.png)', '![a](new.assets/a.png)', 0],
    ['an angle-bracket reference with a space', '![a](<pics/a b.png>)', '![a](<new.assets/a b.png>)', 0],
    ['a percent-encoded reference is decoded for the copy', '![a](pics/a%20b.png)', '![a](<new.assets/a b.png>)', 0],
    ['a query is cut for the copy', '![a](pics/a.png?v=2)', '![a](new.assets/a.png)', 0],
    ['an img tag, with a title kept on the Markdown form', '<img src="pics/a.png" width="20"> ![t](pics/a.png "T")', '<img src="new.assets/a.png" width="20"> ![t](new.assets/a.png "T")', 0],
    ['web, absolute, data and non-picture references stay', '![w](https://x.example/a.png) ![b](/abs/a.png) ![c](C:/a.png) ![d](data:image/png;base64,AA) ![e](notes.txt)', '![w](https://x.example/a.png) ![b](/abs/a.png) ![c](C:/a.png) ![d](data:image/png;base64,AA) ![e](notes.txt)', 0],
    ['a failed copy leaves the reference and counts', '![a](pics/broken.png) ![b](pics/b.jpg)', '![a](pics/broken.png) ![b](new.assets/b.jpg)', 1],
  ])('%s', async (_name, text, expected, failed) => {
    const { copy } = copier();
    await expect(relocateLocalImages(text, '/docs/old.md', '/else/new.md', copy)).resolves.toEqual({ text: expected, failed });
  });

  test('each picture is copied once, from the source file\'s folder', async () => {
    const { copies, copy } = copier();
    await relocateLocalImages('![a](pics/a.png)\n\n![again](pics/a.png)\n\n<img src="../up.gif">', '/docs/old.md', '/else/new.md', copy);
    expect(copies).toEqual(['/docs/pics/a.png', '/docs/../up.gif']);
  });

  test('the same folder and name with another extension changes nothing', async () => {
    const { copies, copy } = copier();
    await expect(relocateLocalImages('![a](pics/a.png)', '/docs/old.markdown', '/docs/old.md', copy)).resolves.toEqual({ text: '![a](pics/a.png)', failed: 0 });
    expect(copies).toEqual([]);
  });
});
