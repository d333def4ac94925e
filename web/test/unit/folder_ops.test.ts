import { describe, expect, test } from 'vitest';
import { applyFolderOps, parseFolderOps, type FolderOp, type SidebarOrganisation } from '../../src/shell/folder_ops';
import { SidebarAgentSync, type SidebarView } from '../../src/shell/sidebar_agent_sync';

const START: SidebarOrganisation = {
  folders: [
    { id: 'v1', name: 'Work', paths: ['/d/a.md'] },
    { id: 'l1', name: 'Disk', paths: [], linkedPath: '/mnt/disk' },
  ],
  folderSort: {},
  pinned: ['/d/a.md'],
};
const KNOWN = new Set(['/d/a.md', '/d/b.md', '/d/c.md']);

function run(ops: FolderOp[]) {
  let n = 0;
  return applyFolderOps(ops, START, KNOWN, () => `new${++n}`);
}

describe('folder operations', () => {
  test.each<[string, FolderOp, boolean, string]>([
    ['create', { op: 'create', name: ' Tax ' }, true, '已新建文件夹「Tax」'],
    ['create an existing folder', { op: 'create', name: 'Work' }, true, '「Work」已存在，没有重复创建'],
    ['create without name', { op: 'create', name: '  ' }, false, '文件夹名不能为空'],
    ['move to a folder', { op: 'move', paths: ['/d/b.md'], to: 'Work' }, true, '已把 1 个文件移到「Work」'],
    ['move to the top', { op: 'move', paths: ['/d/a.md'], to: null }, true, '已把 1 个文件移到顶层'],
    ['move with unknown paths', { op: 'move', paths: ['/d/b.md', '/x.md', '/y.md'], to: 'Work' }, true, '已把 1 个文件移到「Work」；2 个不在 Tiru 列表里，跳过：/x.md, /y.md'],
    ['move only unknown paths', { op: 'move', paths: ['/x.md'], to: 'Work' }, false, '一个都没移动：这些文件不在 Tiru 的列表里（先打开或拖进来）→ /x.md'],
    ['move to a blank name', { op: 'move', paths: ['/d/b.md'], to: ' ' }, false, '目标文件夹名不能为空'],
    ['move into a linked folder', { op: 'move', paths: ['/d/b.md'], to: 'Disk' }, false, '「Disk」是链接文件夹，内容直接来自磁盘目录 /mnt/disk，塞不进东西。要么把文件拷进那个目录，要么换一个文件夹名。'],
    ['rename', { op: 'rename', from: 'Work', to: ' Job ' }, true, '「Work」改名为「Job」'],
    ['rename to blank', { op: 'rename', from: 'Work', to: '' }, false, '新名字不能为空'],
    ['rename a linked folder', { op: 'rename', from: 'Disk', to: 'X' }, false, '「Disk」是链接文件夹，名字跟着磁盘目录走，改不了——要改请在 Tiru 里操作'],
    ['rename a missing folder', { op: 'rename', from: 'Nope', to: 'X' }, false, '找不到文件夹「Nope」'],
    ['delete', { op: 'delete', name: 'Work' }, true, '已解散文件夹「Work」（里面的文件回到顶层，磁盘文件没动）'],
    ['delete a linked folder', { op: 'delete', name: 'Disk' }, false, '「Disk」是链接文件夹（绑着磁盘目录），移除它请在 Tiru 里右键操作——这里不碰，免得误删用户挂上来的目录'],
    ['delete a missing folder', { op: 'delete', name: 'Nope' }, false, '找不到文件夹「Nope」'],
    ['sort a linked folder', { op: 'sort', by: 'mtime-desc', name: 'Disk' }, true, '「Disk」改成按「mtime-desc」排'],
    ['sort by an unknown mode', { op: 'sort', by: 'size', name: 'Work' }, false, '不认识的排序方式「size」。可选：name-asc / name-desc / mtime-desc / mtime-asc / ctime-desc / ctime-asc'],
    ['sort a missing folder', { op: 'sort', by: 'name-asc', name: 'Nope' }, false, '找不到文件夹「Nope」'],
    ['pin', { op: 'pin', paths: ['/d/b.md', '/x.md'], on: true }, true, '已置顶 1 个文件；1 个不在列表里，跳过'],
    ['unpin', { op: 'pin', paths: ['/d/a.md'], on: false }, true, '已取消置顶 1 个文件'],
    ['pin unknown paths', { op: 'pin', paths: ['/x.md'], on: true }, false, '这些文件不在 Tiru 的列表里（先打开或拖进来）→ /x.md'],
  ])('%s', (_name, op, ok, detail) => {
    expect(run([{ ...op, id: 7 }]).results).toEqual([{ id: 7, op: op.op, ok, detail }]);
  });

  test('the organisation after the ops', () => {
    const { organisation, results } = run([
      { op: 'move', paths: ['/d/c.md'], to: 'New' },
      { op: 'move', paths: ['/d/a.md', '/d/a.md'], to: 'New' },
      { op: 'sort', by: 'name-desc', name: 'New' },
      { op: 'pin', paths: ['/d/c.md'], on: true },
      { op: 'delete', name: 'Work' },
    ]);
    expect(results.every((result) => result.ok && !('id' in result))).toBe(true);
    expect(organisation).toEqual({
      folders: [
        { id: 'l1', name: 'Disk', paths: [], linkedPath: '/mnt/disk' },
        { id: 'new1', name: 'New', paths: ['/d/c.md', '/d/a.md'] },
      ],
      folderSort: { new1: 'name-desc' },
      pinned: ['/d/a.md', '/d/c.md'],
    });
  });

  test('a move to a new folder creates it even when no path is known', () => {
    const { organisation, results } = run([{ op: 'move', paths: ['/x.md'], to: 'Later' }]);
    expect(results[0]!.ok).toBe(false);
    expect(organisation.folders.map((folder) => folder.name)).toEqual(['Work', 'Disk', 'Later']);
  });

  test('create beside a linked folder of the same name makes a virtual one', () => {
    const { organisation } = run([{ op: 'create', name: 'Disk' }]);
    expect(organisation.folders.filter((folder) => folder.name === 'Disk' && !folder.linkedPath)).toHaveLength(1);
  });

  test.each([
    ['not json', []],
    ['{"ops":{}}', []],
    ['{"ops":[1,{"op":"create"},{"op":"move","paths":[1],"to":null},{"op":"pin","paths":[],"on":true}]}', [{ op: 'pin', paths: [], on: true }]],
  ])('parsing %s', (text, ops) => {
    expect(parseFolderOps(text)).toEqual(ops);
  });
});

describe('the sidebar exchange with the agent', () => {
  function setup(files: Record<string, string>, view: SidebarView, reads: Array<() => void> = []) {
    const taken: SidebarOrganisation[] = [];
    let writes = 0;
    let readCount = 0;
    const sync = new SidebarAgentSync({
      files: {
        read: async (name) => {
          reads[readCount++]?.();
          return files[name] ?? '';
        },
        write: async (name, content) => {
          writes++;
          files[name] = content;
        },
      },
      sidebar: () => view,
      takeOver: (organisation) => taken.push(organisation),
      now: () => new Date('2026-12-17T10:00:00.000Z'),
    });
    return { sync, taken, writes: () => writes };
  }
  const VIEW: SidebarView = { folders: [], recent: [{ path: '/d/a.md', name: 'a.md' }], pinned: [], folderSort: {} };

  test('the export is written once while nothing changes', async () => {
    const files: Record<string, string> = {};
    const { sync, writes } = setup(files, VIEW);
    await sync.exportSidebar();
    await sync.exportSidebar();
    expect(writes()).toBe(1);
    expect(JSON.parse(files['sidebar.json']!)).toEqual({ version: 1, folders: [], recent: VIEW.recent, pinned: [], sorts: {}, at: '2026-12-17T10:00:00.000Z' });
  });

  test('applied ops reset the file and are answered', async () => {
    const ops = JSON.stringify({ version: 1, ops: [{ id: 'x', op: 'create', name: 'New' }] });
    const files: Record<string, string> = { 'folder-ops.json': ops };
    const { sync, taken } = setup(files, VIEW);
    await sync.applyFolderOps();
    expect(taken).toHaveLength(1);
    expect(files['folder-ops.json']).toBe('{"version":1,"ops":[]}');
    expect(JSON.parse(files['folder-ops-done.json']!)).toEqual({
      version: 1,
      at: '2026-12-17T10:00:00.000Z',
      results: [{ id: 'x', op: 'create', ok: true, detail: '已新建文件夹「New」' }],
    });
  });

  test('ops written while earlier ones are applied are kept for the next round', async () => {
    const first = JSON.stringify({ ops: [{ op: 'create', name: 'A' }] });
    const second = JSON.stringify({ ops: [{ op: 'create', name: 'B' }] });
    const files: Record<string, string> = { 'folder-ops.json': first };
    const { sync, taken } = setup(files, VIEW, [() => undefined, () => void (files['folder-ops.json'] = second)]);
    await sync.applyFolderOps();
    expect(files['folder-ops.json']).toBe(second);
    await sync.applyFolderOps();
    expect(taken.map((organisation) => organisation.folders.map((folder) => folder.name))).toEqual([['A'], ['B']]);
    expect(files['folder-ops.json']).toBe('{"version":1,"ops":[]}');
  });

  test('a file without valid ops is left alone', async () => {
    const files: Record<string, string> = { 'folder-ops.json': '{"ops":[{"op":"explode"}]}' };
    const { sync, writes } = setup(files, VIEW);
    await sync.applyFolderOps();
    expect(writes()).toBe(0);
  });
});
