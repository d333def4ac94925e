import { beforeEach, describe, expect, test } from 'vitest';
import { runSkinCommand } from '../../src/settings/skin_command';
import { SKIN_CHANGE_EVENT, SkinManager, type SkinChangeDetail, type SkinRoot } from '../../src/settings/skin_manager';
import { applyTheme, readTheme, storeTheme } from '../../src/settings/theme_store';
import { memoryStorage, throwingStorage } from './storage_doubles';

// The root element as applying sees it: attributes and inline custom properties.
function rootDouble() {
  const attributes = new Map<string, string>();
  const properties = new Map<string, string>();
  const root: SkinRoot = {
    getAttribute: (name) => attributes.get(name) ?? null,
    setAttribute: (name, value) => void attributes.set(name, value),
    removeAttribute: (name) => void attributes.delete(name),
    style: {
      setProperty: (name: string, value: string | null) => void properties.set(name, value ?? ''),
      removeProperty: (name: string) => {
        const old = properties.get(name) ?? '';
        properties.delete(name);
        return old;
      },
    },
  };
  return { root, attributes, properties };
}

const palette = (base: string, accent: string) => ({ base, accent });
const skinNamed = (name: string, accent = '#0066ff') => ({
  name,
  light: palette('#e0e5ec', accent),
  dark: palette('#2b2e33', '#4d88ff'),
});

let storage: ReturnType<typeof memoryStorage>;
let dom: ReturnType<typeof rootDouble>;
let events: EventTarget;
let changes: SkinChangeDetail[];
let manager: SkinManager;
let uuids: number;

function start(initial: Record<string, string> = {}) {
  storage = memoryStorage(initial);
  dom = rootDouble();
  events = new EventTarget();
  changes = [];
  events.addEventListener(SKIN_CHANGE_EVENT, (event) => changes.push((event as CustomEvent<SkinChangeDetail>).detail));
  manager = new SkinManager({ storage, root: dom.root, events });
  uuids = 0;
}

const uuid = () => `${(++uuids).toString(16).padStart(8, '0')}-aaaa-4bbb-8ccc-dddddddddddd`;
const agent = (command: object) => runSkinCommand(manager, command, uuid);

beforeEach(() => start());

describe('preferences', () => {
  test.each<[string, Record<string, string>, object]>([
    ['nothing stored', {}, { skin: 'default', accent: 'blue', custom: '#0066ff' }],
    ['stored choices', { 'velt:skin': 'neu', 'velt:skin-accent': 'red', 'velt:skin-accent-custom': '#abcdef' }, { skin: 'neu', accent: 'red', custom: '#abcdef' }],
    ['an unknown custom id and bad values', { 'velt:skin': 'custom:gone', 'velt:skin-accent': 'plum', 'velt:skin-accent-custom': '#abc' }, { skin: 'default', accent: 'blue', custom: '#0066ff' }],
    ['garbled text in every key', { 'velt:skin': '{', 'velt:skin-accent': '[', 'velt:skin-accent-custom': '"', 'velt:custom-skins': '{"a":', 'velt:skin-prev': 'nope' }, { skin: 'default', accent: 'blue', custom: '#0066ff' }],
  ])('%s', (_, initial, prefs) => {
    start(initial);
    expect(manager.readPrefs()).toEqual(prefs);
    expect(manager.customSkins()).toEqual([]);
    expect(manager.undo('user')).toBe(false);
  });

  test('an unreadable storage answers the defaults and changing still applies', () => {
    manager = new SkinManager({ storage: throwingStorage(), root: dom.root, events });
    expect(manager.readPrefs()).toEqual({ skin: 'default', accent: 'blue', custom: '#0066ff' });
    manager.change({ skin: 'neu', accent: 'green', custom: '#0066ff' }, 'user');
    expect(dom.attributes.get('data-skin')).toBe('neu');
  });
});

describe('applying', () => {
  test('the default look sets no accent whatever accent is chosen; Soft UI then shows it', () => {
    manager.change({ skin: 'default', accent: 'red', custom: '#0066ff' }, 'user');
    expect(dom.attributes.has('data-skin')).toBe(false);
    expect(dom.properties.size).toBe(0);
    manager.change({ skin: 'neu', accent: 'red', custom: '#0066ff' }, 'user');
    expect(dom.attributes.get('data-skin')).toBe('neu');
    expect(Object.fromEntries(dom.properties)).toEqual({ '--skin-accent-l': '#d92d20', '--skin-accent-d': '#ff6b6b' });
  });

  test('a custom accent and its dark form', () => {
    manager.change({ skin: 'neu', accent: 'custom', custom: '#0066FF' }, 'user');
    expect(Object.fromEntries(dom.properties)).toEqual({ '--skin-accent-l': '#0066ff', '--skin-accent-d': '#4791ff' });
  });

  test('a custom skin sets all its properties, and leaving it removes them', () => {
    agent({ action: 'apply', skin: { ...skinNamed('Paper', '#0b5cad'), radius: 12, depth: 0.5 } });
    expect(dom.attributes.get('data-skin')).toBe('neu');
    expect(Object.fromEntries(dom.properties)).toEqual({
      '--skin-accent-l': '#0b5cad',
      '--skin-accent-d': '#4d88ff',
      '--cs-base-l': '#e0e5ec',
      '--cs-sd-l': '#a8acb1',
      '--cs-sl-l': '#ffffff',
      '--cs-base-d': '#2b2e33',
      '--cs-sd-d': '#1d1f23',
      '--cs-sl-d': '#3a3d41',
      '--cs-radius': '12px',
      '--cs-depth': '0.5',
    });
    manager.change({ skin: 'neu', accent: 'blue', custom: '#0066ff' }, 'user');
    expect([...dom.properties.keys()]).toEqual(['--skin-accent-l', '--skin-accent-d']);
  });
});

describe('undo and delete', () => {
  test('undo twice returns to the state before the first undo', () => {
    const before = { skin: 'default', accent: 'blue', custom: '#0066ff' };
    const after = { skin: 'neu', accent: 'teal', custom: '#0066ff' };
    expect(manager.canUndo()).toBe(false);
    manager.change(after, 'user');
    expect(manager.canUndo()).toBe(true);
    expect(manager.undo('user')).toBe(true);
    expect(manager.readPrefs()).toEqual(before);
    expect(manager.undo('user')).toBe(true);
    expect(manager.readPrefs()).toEqual(after);
    expect(changes.map((change) => change.prefs.skin)).toEqual(['neu', 'default', 'neu']);
  });

  test('undo keeps the current accent when the stored one is not valid', () => {
    storage.setItem('velt:skin-prev', JSON.stringify({ skin: 'neu', accent: 'plum', custom: 12 }));
    manager.change({ skin: 'default', accent: 'orange', custom: '#111111' }, 'user');
    storage.setItem('velt:skin-prev', JSON.stringify({ skin: 'neu', accent: 'plum', custom: 12 }));
    expect(manager.undo('user')).toBe(true);
    expect(manager.readPrefs()).toEqual({ skin: 'neu', accent: 'orange', custom: '#111111' });
  });

  test('deleting the current skin shows the default look, and undo cannot bring the skin back', () => {
    const { applied } = agent({ action: 'apply', skin: skinNamed('Paper') }) as { applied: string };
    expect(manager.deleteCustomSkin(applied, 'user')).toBe(true);
    expect(manager.readPrefs().skin).toBe('default');
    expect(dom.attributes.has('data-skin')).toBe(false);
    expect(JSON.parse(storage.getItem('velt:skin-prev')!).skin).toBe(applied);
    expect(manager.undo('user')).toBe(true);
    expect(manager.readPrefs().skin).toBe('default');
    expect(dom.attributes.has('data-skin')).toBe(false);
    expect(manager.deleteCustomSkin(applied, 'user')).toBe(false);
  });

  test('deleting another skin keeps the current one and announces the change', () => {
    const first = agent({ action: 'apply', skin: skinNamed('One') }) as { applied: string };
    agent({ action: 'apply', skin: skinNamed('Two') });
    changes.length = 0;
    expect(manager.deleteCustomSkin(first.applied, 'user')).toBe(true);
    expect(manager.customSkins().map((skin) => skin.name)).toEqual(['Two']);
    expect(changes).toEqual([{ by: 'user', prefs: manager.readPrefs() }]);
  });
});

describe("the agent's skin command", () => {
  test('list', () => {
    expect(agent({})).toEqual({
      current: 'default',
      skins: [
        { id: 'default', name: '默认', builtin: true },
        { id: 'neu', name: '新拟态', builtin: true },
      ],
      canUndo: false,
    });
  });

  test('apply, use, undo and delete answer and announce as the agent', () => {
    expect(agent({ action: 'apply', skin: skinNamed('Paper') })).toMatchObject({
      applied: 'custom:00000001aa',
      name: 'Paper',
      skin: { id: 'custom:00000001aa', name: 'Paper', radius: 26, depth: 1 },
      note: '已经生效。用户不满意时：tiru skin undo 换回上一个。',
    });
    expect(agent({ action: 'use', id: 'neu' })).toEqual({ using: 'neu', name: '新拟态' });
    expect(agent({ action: 'undo' })).toEqual({ using: 'custom:00000001aa', name: 'Paper' });
    expect(agent({ action: 'delete', id: 'custom:00000001aa' })).toMatchObject({ deleted: 'custom:00000001aa', current: 'default', skins: [{}, {}], canUndo: true });
    expect(changes.every((change) => change.by === 'agent')).toBe(true);
  });

  test.each<[string, object, string]>([
    ['an unknown action', { action: 'paint' }, '不认识的 skin 动作 "paint"（可用：list / apply / use / undo / delete）'],
    ['using an unknown id', { action: 'use', id: 'custom:nope' }, '没有 id 为 "custom:nope" 的皮肤，先 tiru skin list 看看'],
    ['undo with nothing to undo', { action: 'undo' }, '没有可以撤销的换肤'],
    ['deleting a built-in skin', { action: 'delete', id: 'neu' }, '只能去掉「我的皮肤」里的皮肤；没有 "neu"'],
    ['deleting an unknown custom skin', { action: 'delete', id: 'custom:nope' }, '只能去掉「我的皮肤」里的皮肤；没有 "custom:nope"'],
    [
      'applying a skin that fails validation',
      { action: 'apply', skin: { name: '', light: palette('#777777', '#000000'), dark: palette('#2b2e33', '#4d88ff') } },
      '皮肤没通过检查：\n- name 要 1–24 个字，不能带 < > 或控制字符\n- light.base #777777 和正文字 #2b2b2b 的对比度只有 3.1，至少要 4.5（亮色底要更亮）',
    ],
  ])('%s is refused', (_, command, text) => {
    expect(() => agent(command)).toThrow(new Error(text));
    expect(changes).toEqual([]);
  });

  test('twelve skins: a thirteenth new name is refused, an existing name replaces in place', () => {
    for (let i = 1; i <= 12; i++) agent({ action: 'apply', skin: skinNamed(`Skin ${i}`) });
    expect(() => agent({ action: 'apply', skin: skinNamed('Skin 13') })).toThrow('「我的皮肤」最多 12 个，先用 tiru skin delete <id> 去掉不用的');
    const before = manager.customSkins();
    const answer = agent({ action: 'apply', skin: skinNamed('Skin 5', '#003d99') }) as { applied: string };
    const after = manager.customSkins();
    expect(answer.applied).toBe(before[4]!.id);
    expect(after.map((skin) => skin.id)).toEqual(before.map((skin) => skin.id));
    expect(after[4]!.light.accent).toBe('#003d99');
    expect(manager.readPrefs().skin).toBe(before[4]!.id);
  });
});

describe('stored custom skins', () => {
  test('a list of 10,000 entries keeps the first twelve valid ones', () => {
    const entries = Array.from({ length: 10_000 }, (_, i) =>
      i % 3 === 0 ? { id: `custom:s${i}`, ...skinNamed(`S${i}`) } : i % 3 === 1 ? { id: `bad id ${i}`, ...skinNamed('x') } : 'junk',
    );
    start({ 'velt:custom-skins': JSON.stringify(entries) });
    const kept = manager.customSkins();
    expect(kept.map((skin) => skin.id)).toEqual(Array.from({ length: 12 }, (_, i) => `custom:s${i * 3}`));
  });

  test('entries that fail validation again, or repeat an id, are dropped', () => {
    start({
      'velt:custom-skins': JSON.stringify([
        { id: 'custom:a', ...skinNamed('<script>') },
        { id: 'custom:b', ...skinNamed('B'), light: palette('#777777', '#000000') },
        { id: 'custom:c', ...skinNamed('\u200f☕ C') },
        { id: 'custom:c', ...skinNamed('again') },
      ]),
      'velt:skin': 'custom:a',
    });
    expect(manager.customSkins().map((skin) => [skin.id, skin.name])).toEqual([['custom:c', '\u200f☕ C']]);
    expect(manager.readPrefs().skin).toBe('default');
    expect(manager.displayName('custom:c', 'en')).toBe('\u200f☕ C');
  });

  test.each([
    ['default', 'zh', '默认'],
    ['neu', 'en', 'Soft UI'],
    ['custom:gone', 'en', 'custom:gone'],
  ] as const)('the display name of %s in %s is %s', (id, language, name) => {
    expect(manager.displayName(id, language)).toBe(name);
  });
});

describe('theme', () => {
  test.each([
    [{ 'velt:theme': 'dark' }, 'dark'],
    [{ 'velt:theme': 'light' }, 'light'],
    [{ 'velt:theme': 'Dark' }, 'light'],
    [{}, 'light'],
  ] as const)('stored %j reads as %s', (initial, theme) => {
    expect(readTheme(memoryStorage(initial))).toBe(theme);
  });

  test('an unreadable storage reads light, and storing into it answers not done', () => {
    expect(readTheme(throwingStorage())).toBe('light');
    expect(storeTheme('dark', throwingStorage())).toBe(false);
  });

  test('dark sets the attribute and light removes it', () => {
    const { root, attributes } = rootDouble();
    applyTheme('dark', root);
    expect(attributes.get('data-theme')).toBe('dark');
    applyTheme('light', root);
    expect(attributes.has('data-theme')).toBe(false);
  });
});
