import type { Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

function htmlFiles(bridge: FakeBridge): void {
  const fs = bridge.core.fs;
  const put = (path: string, value: string) => fs.writeFile(path, new TextEncoder().encode(value));
  const png = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));
  fs.makeDirs('/data/img');
  fs.makeDirs('/data/site/sub');
  for (const name of ['a', 'b', 'c', 'd']) fs.writeFile(`/data/img/${name}.png`, png);
  fs.writeFile('/data/site/sub/dot.png', png);
  put(
    '/data/pictures.html',
    '<!DOCTYPE html><html><head><meta http-equiv="refresh" content="30; url=https://example.org/"></head><body>' +
      '<img id="relative" src="img/a.png"><img id="dotted" src="./img/b.png">' +
      '<img id="file" src="file:///data/img/c.png"><img id="absolute" src="/data/img/d.png">' +
      '<img id="web" src="https://example.invalid/x.png"><p id="text">Plain words to edit</p></body></html>',
  );
  put('/data/site/based.html', '<html><head><base href="sub/"></head><body><img id="based" src="dot.png"></body></html>');
  put(
    '/data/edit.html',
    '<!doctype html>\n<html><head><title>E</title></head><body>\n<p id="first">First line near the top</p>\n' +
      '<h1 id="heading">A heading</h1>\n<p id="sample"><b><span style="color: rgb(192, 57, 43);">Sample</span></b></p>\n' +
      '<p id="plain">plain target</p>\n<p id="bold"><b>bold target</b></p>\n<img id="pic" src="img/a.png" width="120" height="120">\n</body></html>',
  );
  put(
    '/data/deck.html',
    '<html><body><section class="slide active">One</section><section class="slide">Two</section><section class="slide">Three</section>' +
      '<button class="next" onclick="var s=[...document.querySelectorAll(\'section\')];var i=s.findIndex(x=>x.classList.contains(\'active\'));' +
      's[i].classList.remove(\'active\');s[Math.min(i+1,s.length-1)].classList.add(\'active\')">next</button></body></html>',
  );
  let long = '<html><body>';
  for (let i = 0; i < 300; i++) long += `<p>Line ${i}</p>`;
  put('/data/long.html', `${long}</body></html>`);
  put('/data/table.html', '<html><body><table><tr><td id="a">a1</td><td>b1</td></tr><tr><td>a2</td><td id="b">b2</td></tr></table></body></html>');
  put(
    '/data/hostile.html',
    '<html><body><p id="out">waiting</p><script>var r=[];try{r.push(String(parent.document.title))}catch(e){r.push("blocked")}' +
      'try{localStorage.setItem("x","1");r.push("storage")}catch(e){r.push("no storage")}document.getElementById("out").textContent=r.join(",")</script></body></html>',
  );
  put('/data/other.txt', 'elsewhere\n');
}

async function open(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), path);
  await page.locator('[data-tiru-file-identity] b').filter({ hasText: path.split('/').pop()! }).waitFor();
}

async function started(path: string): Promise<{ page: Page; errors: string[] }> {
  const opened = await harness.openPage('/', { fakeSetup: [htmlFiles] });
  await opened.page.locator('[data-tiru-topbar]').waitFor();
  await open(opened.page, path);
  return opened;
}

// The document inside the view's frame, once it shows the given element.
async function frameShowing(page: Page, selector: string): Promise<Frame> {
  await page.locator('iframe[title="html-view"]').waitFor();
  let found: Frame | null = null;
  await expect
    .poll(async () => {
      const handle = await page.locator('iframe[title="html-view"]').elementHandle();
      found = (await handle?.contentFrame()) ?? null;
      return found ? found.locator(selector).count() : 0;
    })
    .toBeGreaterThan(0);
  return found!;
}

async function topBarButton(page: Page, name: string): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name, exact: true }).click();
}

const fileText = (page: Page, path: string) =>
  page.evaluate((p) => new TextDecoder().decode(window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile(p)), path);

// The local file an image of the frame is served from.
const servedPath = (frame: Frame, selector: string) =>
  frame.locator(selector).evaluate((img: HTMLImageElement) => decodeURIComponent(new URL(img.src).pathname.replace('/__fake_asset/', '')));

// Selects the text of one element of the frame's document.
const selectText = (frame: Frame, selector: string) =>
  frame.locator(selector).evaluate((element) => {
    const range = element.ownerDocument.createRange();
    range.selectNodeContents(element);
    const selection = element.ownerDocument.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(range);
  });

test('local pictures load by every form of reference, web pictures and the own base stay as written', async () => {
  const { page } = await started('/data/pictures.html');
  const frame = await frameShowing(page, '#web');
  // Whether they load is seen on the real asset scheme (end to end); here each names its file.
  await expect(Promise.all(['#relative', '#dotted', '#file', '#absolute'].map((id) => servedPath(frame, id)))).resolves.toEqual([
    '/data/img/a.png',
    '/data/img/b.png',
    '/data/img/c.png',
    '/data/img/d.png',
  ]);
  await expect(frame.locator('#web').getAttribute('src')).resolves.toBe('https://example.invalid/x.png');
  await expect(page.locator('iframe[title="html-view"]').getAttribute('sandbox')).resolves.toBe('allow-scripts allow-popups allow-forms');

  await open(page, '/data/site/based.html');
  const based = await frameShowing(page, '#based');
  await expect(servedPath(based, '#based')).resolves.toBe('/data/site/sub/dot.png');
});

test('the document\'s scripts run in an opaque origin and cannot reach the page', async () => {
  const { page } = await started('/data/hostile.html');
  const frame = await frameShowing(page, '#out');
  await expect.poll(() => frame.locator('#out').textContent()).toBe('blocked,no storage');
});

test('an edit is saved over the text read at open, keeps the doctype and the refresh, and carries no marker', async () => {
  const { page, errors } = await started('/data/pictures.html');
  await frameShowing(page, '#text');
  await topBarButton(page, 'Save').catch(() => undefined);
  expect(await fileText(page, '/data/pictures.html')).not.toContain('tiru');

  await topBarButton(page, 'Edit');
  await expect.poll(() => page.locator('iframe[title="html-view"]').getAttribute('sandbox')).toBe('allow-same-origin');
  const frame = await frameShowing(page, 'body[contenteditable="true"]');
  await frame.locator('#text').click();
  await page.keyboard.press('End');
  await page.keyboard.type(' and more');
  await page.getByRole('button', { name: '● Save' }).click();
  await expect.poll(() => fileText(page, '/data/pictures.html')).toContain('Plain words to edit and more');
  const saved = await fileText(page, '/data/pictures.html');
  expect(saved.startsWith('<!DOCTYPE html>\n<html>')).toBe(true);
  expect(saved).toContain('<meta http-equiv="refresh" content="30; url=https://example.org/">');
  expect(saved).toContain('src="img/a.png"');
  expect(saved).not.toMatch(/tiru|contenteditable|__fake_asset/);
  expect(errors.filter((error) => !/about:srcdoc|sandboxed|example\.invalid/.test(error))).toEqual([]);
});

test('a change made by another program while editing gives a message and keeps the edits', async () => {
  const { page } = await started('/data/edit.html');
  await frameShowing(page, '#plain');
  await topBarButton(page, 'Edit');
  const frame = await frameShowing(page, 'body[contenteditable="true"]');
  await frame.locator('#plain').click();
  await page.keyboard.type('KEPT ');
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile('/data/edit.html', new TextEncoder().encode('<p>outside</p>')));
  await page.getByRole('button', { name: '● Save' }).click();
  await page.getByText('Another app changed this file, so Tiru did not overwrite it.', { exact: false }).waitFor();
  expect(await fileText(page, '/data/edit.html')).toBe('<p>outside</p>');
  await expect(frame.locator('#plain').textContent()).resolves.toContain('KEPT');
});

test('the toolbar formats the selection: painter, colours as literal values, clear formatting, placement', async () => {
  const { page } = await started('/data/edit.html');
  await frameShowing(page, '#plain');
  await topBarButton(page, 'Edit');
  const frame = await frameShowing(page, 'body[contenteditable="true"]');
  const toolbar = page.locator('.tiru-rich-toolbar');
  const frameTop = await page.locator('iframe[title="html-view"]').evaluate((f) => f.getBoundingClientRect().top);

  await frame.locator('#first').click();
  await selectText(frame, '#first');
  await expect.poll(() => toolbar.getAttribute('data-shown')).toBe('true');
  const firstBottom = await frame.locator('#first').evaluate((p) => p.getBoundingClientRect().bottom);
  const toolbarTop = await toolbar.evaluate((bar) => bar.getBoundingClientRect().top);
  expect(toolbarTop).toBeGreaterThan(frameTop + firstBottom);

  for (const target of ['#plain', '#bold']) {
    await selectText(frame, '#sample');
    await toolbar.getByTitle('Format painter · select a sample to copy its format').dispatchEvent('mousedown');
    await selectText(frame, target);
    await toolbar.getByTitle('Format copied · select the target and click to apply').dispatchEvent('mousedown');
    const painted = await frame.locator(target).evaluate((p) => {
      const text = p.ownerDocument.createTreeWalker(p, NodeFilter.SHOW_TEXT).nextNode()!.parentElement!;
      const style = getComputedStyle(text);
      return { weight: Number(style.fontWeight), colour: style.color };
    });
    expect(painted.weight, target).toBeGreaterThanOrEqual(600);
    expect(painted.colour, target).toBe('rgb(192, 57, 43)');
  }

  await selectText(frame, '#plain');
  await toolbar.locator('[data-colour="#1f6feb"]').dispatchEvent('mousedown');
  await selectText(frame, '#heading');
  await toolbar.getByTitle('Clear formatting').dispatchEvent('mousedown');
  await expect.poll(() => frame.locator('h1').count()).toBe(0);
  await page.getByRole('button', { name: '● Save' }).click();
  await expect.poll(() => fileText(page, '/data/edit.html')).toContain('<p>A heading</p>');
  const saved = await fileText(page, '/data/edit.html');
  expect(saved).not.toContain('var(');
  expect(saved).toMatch(/rgb\(31, 111, 235\)|#1f6feb/);
});

test('a deck reopens on the slide last shown and a long page on its scroll position', async () => {
  const { page } = await started('/data/deck.html');
  let frame = await frameShowing(page, 'section.active');
  await frame.locator('button.next').click();
  await expect.poll(() => frame.locator('section.active').textContent()).toBe('Two');
  await page.waitForTimeout(600);

  await open(page, '/data/long.html');
  frame = await frameShowing(page, 'p');
  await frame.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
  await page.waitForTimeout(600);

  await open(page, '/data/deck.html');
  frame = await frameShowing(page, 'section.active');
  await expect.poll(() => frame.locator('section.active').textContent()).toBe('Two');
  await open(page, '/data/long.html');
  frame = await frameShowing(page, 'p');
  await expect.poll(() => frame.evaluate(() => window.scrollY)).toBeGreaterThan(1000);
});

test('copying cells of a table gives tab-separated rows', async () => {
  const { page } = await started('/data/table.html');
  const frame = await frameShowing(page, '#b');
  const copied = await frame.evaluate(() => {
    const range = document.createRange();
    range.setStart(document.getElementById('a')!.firstChild!, 0);
    range.setEnd(document.getElementById('b')!.firstChild!, 2);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    const event = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
    document.getElementById('a')!.dispatchEvent(event);
    return { text: event.clipboardData!.getData('text/plain'), html: event.clipboardData!.getData('text/html') };
  });
  expect(copied.text).toBe('a1\tb1\na2\tb2');
  expect(copied.html).toContain('<td>a1</td>');
});

test('source mode shows the in-place edits, and its changes come back to the rendered view', async () => {
  const { page } = await started('/data/edit.html');
  await frameShowing(page, '#plain');
  await topBarButton(page, 'Edit');
  const frame = await frameShowing(page, 'body[contenteditable="true"]');
  await frame.locator('#plain').click();
  await page.keyboard.type('EDITED ');
  await topBarButton(page, 'Source');
  await expect.poll(() => page.locator('.tiru-html-source .cm-content').textContent()).toContain('EDITED');
  expect(await page.locator('.tiru-html-source .cm-content').textContent()).not.toContain('tiru');
  await page.locator('.tiru-html-source .cm-content').click();
  await page.keyboard.press('Control+Home');
  await page.keyboard.type('<!-- from source -->');
  await topBarButton(page, 'Exit source');
  const back = await frameShowing(page, '#plain');
  await expect(back.locator('#plain').textContent()).resolves.toContain('EDITED');
});

test('a picture is resized by its corner handle down to 40 px, fitted and reset', async () => {
  const { page } = await started('/data/edit.html');
  await frameShowing(page, '#pic');
  await topBarButton(page, 'Edit');
  const frame = await frameShowing(page, 'body[contenteditable="true"]');
  await frame.locator('#pic').click();
  const handle = page.locator('.tiru-image-handle');
  const box = (await handle.boundingBox())!;
  await page.mouse.move(box.x + 7, box.y + 7);
  await page.mouse.down();
  await page.mouse.move(box.x - 400, box.y + 7, { steps: 4 });
  await page.mouse.up();
  await expect.poll(() => frame.locator('#pic').evaluate((img: HTMLImageElement) => img.style.width)).toBe('40px');
  await page.getByRole('button', { name: 'Fit', exact: true }).dispatchEvent('mousedown');
  await expect.poll(() => frame.locator('#pic').evaluate((img: HTMLImageElement) => img.style.width)).toBe('100%');
  await frame.locator('#pic').click();
  await page.getByRole('button', { name: 'Actual size', exact: true }).dispatchEvent('mousedown');
  await expect.poll(() => frame.locator('#pic').evaluate((img: HTMLImageElement) => img.getAttribute('style'))).toBeNull();
  await page.getByRole('button', { name: '● Save' }).click();
  await expect.poll(() => fileText(page, '/data/edit.html')).toContain('<img id="pic" src="img/a.png" width="120" height="120">');
});

test('while a deck is edited its own scripts stay still: arrow keys move the caret, the pill pages by scrolling', async () => {
  const { page } = await started('/data/deck.html');
  await frameShowing(page, 'section.active');
  await topBarButton(page, 'Edit');
  const frame = await frameShowing(page, 'body[contenteditable="true"]');
  await page.locator('.tiru-deck-pager').waitFor();
  await frame.locator('section.active').click();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await expect(frame.locator('section.active').textContent()).resolves.toBe('One');
  await frame.locator('button.next').click();
  await expect(frame.locator('section.active').textContent()).resolves.toBe('One');
});
