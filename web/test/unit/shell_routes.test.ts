import { describe, expect, test, vi } from 'vitest';
import { routeDrop, type DropDeps } from '../../src/shell/file_drop';
import { shortcutOf } from '../../src/shell/keyboard_shortcuts';
import { dispatchMenu, type MenuActions } from '../../src/shell/menu_dispatch';
import { drainPendingOpens } from '../../src/shell/pending_open';
import { addRecentPaths, recordOpened, RECENT_LIMIT } from '../../src/shell/recent_list';
import { addLinkedFolder } from '../../src/shell/sidebar_folders';
import { decideSplash, SPLASH_INTERVAL_MS } from '../../src/shell/splash_decision';
import { memoryStorage } from './storage_doubles';

describe('keyboard shortcuts', () => {
  const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean }> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...mods,
  });
  test.each([
    [press('s', { ctrlKey: true }), true, 'save'],
    [press('S', { metaKey: true }), true, 'save'],
    [press('=', { ctrlKey: true }), true, 'zoom-in'],
    [press('+', { ctrlKey: true, shiftKey: true }), true, 'zoom-in'],
    [press('-', { metaKey: true }), true, 'zoom-out'],
    [press('0', { ctrlKey: true }), true, 'zoom-reset'],
    [press('n', { ctrlKey: true }), true, null],
    [press('n', { ctrlKey: true }), false, 'new'],
    [press('O', { ctrlKey: true }), false, 'open'],
    [press('S', { ctrlKey: true, shiftKey: true }), false, 'save-as'],
    [press('S', { ctrlKey: true, shiftKey: true }), true, null],
    [press('e', { ctrlKey: true }), false, 'toggle-edit'],
    [press('e', { ctrlKey: true, altKey: true }), false, null],
    [press('n', { metaKey: true }), false, null],
    [press('n', { ctrlKey: true, shiftKey: true }), false, null],
    [press('s'), false, null],
  ] as const)('%o with native menu %s -> %s', (keys, nativeChrome, action) => {
    expect(shortcutOf(keys, nativeChrome)).toBe(action);
  });
});

test('menu ids map to their actions; unknown payloads do nothing', () => {
  const calls: string[] = [];
  const actions = new Proxy({} as MenuActions, { get: (_t, name: string) => () => calls.push(name) });
  for (const id of ['new', 'open', 'save', 'save_as', 'close', 'quit_app', 'toggle_edit', 'toggle_source', 'check_update', 'nope', 7, null]) {
    dispatchMenu(id, actions);
  }
  expect(calls).toEqual(['newDocument', 'openDialog', 'save', 'saveAs', 'closeDocument', 'quit', 'toggleEdit', 'toggleSource', 'checkUpdate']);
});

describe('recent list', () => {
  test('an opened file goes first unless the same document is listed', () => {
    const list = [{ path: '/a/x.md', name: 'x.md' }];
    expect(recordOpened(list, '/b/y.md', 'linux')).toEqual([{ path: '/b/y.md', name: 'y.md' }, ...list]);
    expect(recordOpened(list, '/a//x.md/', 'linux')).toEqual(list);
    const full = Array.from({ length: RECENT_LIMIT }, (_, i) => ({ path: `/f${i}.md`, name: `f${i}.md` }));
    const next = recordOpened(full, '/new.md', 'linux');
    expect(next).toHaveLength(RECENT_LIMIT);
    expect(next.at(-1)?.path).toBe('/f48.md');
  });

  test('added paths go first in order, once, in NFC; unknown kinds stay out', () => {
    const list = [{ path: '/a.md', name: 'a.md' }];
    expect(addRecentPaths(list, ['/b.pdf', '/a.md', '/README', '/cafe\u0301.md', '/b.pdf'])).toEqual([
      { path: '/b.pdf', name: 'b.pdf' },
      { path: '/caf\u00e9.md', name: 'caf\u00e9.md' },
      ...list,
    ]);
  });
});

test('a dropped folder is linked once', () => {
  const once = addLinkedFolder([], '/home/u/notes/', 'f1');
  expect(once).toEqual([{ id: 'f1', name: 'notes', paths: [], linkedPath: '/home/u/notes', collapsed: false }]);
  expect(addLinkedFolder(once, '/home/u/notes', 'f2')).toEqual(once);
});

describe('drop', () => {
  function drop(paths: string[], options: { folders?: string[]; onCanvas?: boolean; scale?: number } = {}) {
    const events: unknown[] = [];
    const deps: DropDeps = {
      scale: options.scale ?? 2,
      appleDesktop: false,
      inEditorCanvas: () => options.onCanvas ?? false,
      dropImagesOnEditor: (detail) => events.push(['editor', detail]),
      isDirectory: async (path) => {
        if (path === '/broken') throw new Error('no');
        return options.folders?.includes(path) ?? false;
      },
      linkFolder: (path) => events.push(['folder', path]),
      addRecent: (list) => events.push(['recent', list]),
      open: async (path) => void events.push(['open', path]),
      countDropped: (list) => events.push(['count', list]),
    };
    return routeDrop({ paths, position: { x: 200, y: 100 } }, deps).then(() => events);
  }

  test('images on the editor canvas go into the document and nothing opens', async () => {
    await expect(drop(['/a.PNG', '/b.jpg?x=1', '/c.svg#f'], { onCanvas: true })).resolves.toEqual([
      ['editor', { paths: ['/a.PNG', '/b.jpg?x=1', '/c.svg#f'], clientX: 100, clientY: 50 }],
    ]);
  });

  test('elsewhere the first file opens, the others join the recent list, folders are linked', async () => {
    await expect(drop(['/a.png', '/b.png', '/c.png'])).resolves.toEqual([
      ['recent', ['/b.png', '/c.png']],
      ['open', '/a.png'],
      ['count', ['/a.png', '/b.png', '/c.png']],
    ]);
    await expect(drop(['/dir', '/a.md', '/broken'], { folders: ['/dir'], onCanvas: true })).resolves.toEqual([
      ['folder', '/dir'],
      ['recent', ['/broken']],
      ['open', '/a.md'],
      ['count', ['/a.md', '/broken']],
    ]);
    await expect(drop(['/dir'], { folders: ['/dir'] })).resolves.toEqual([['folder', '/dir']]);
  });
});

describe('files handed over by the system', () => {
  test('the last one opens, the others join the recent list', async () => {
    const events: unknown[] = [];
    await drainPendingOpens({
      take: async () => ['/1.md', '/2.md', '/3.md', '/4.md'],
      log: (...values) => events.push(['log', ...values]),
      hurrySplash: () => events.push(['splash']),
      addRecent: (paths) => events.push(['recent', paths]),
      open: async (path) => void events.push(['open', path]),
    });
    expect(events).toEqual([
      ['log', 'open-pending drained:', '["/1.md","/2.md","/3.md","/4.md"]'],
      ['splash'],
      ['recent', ['/1.md', '/2.md', '/3.md']],
      ['open', '/4.md'],
    ]);
  });

  test('nothing pending, or a failed take, opens nothing', async () => {
    const open = vi.fn();
    await drainPendingOpens({ take: async () => Promise.reject('down'), log: () => undefined, hurrySplash: open, addRecent: open, open });
    expect(open).not.toHaveBeenCalled();
  });
});

describe('splash', () => {
  test.each([
    ['never shown', null, true],
    ['not a number', 'soon', true],
    ['shown an hour ago', String(1_000_000_000 - 3_600_000), false],
    ['shown more than eight hours ago', String(1_000_000_000 - SPLASH_INTERVAL_MS - 1), true],
  ])('%s', (_name, stored, shows) => {
    const storage = memoryStorage();
    if (stored !== null) storage.setItem('velt.lastSplash', stored);
    expect(decideSplash(1_000_000_000, storage)).toBe(shows);
    expect(storage.getItem('velt.lastSplash')).toBe(shows ? '1000000000' : stored);
  });

  test('without storage it shows', () => {
    expect(decideSplash(5, null)).toBe(true);
  });
});
