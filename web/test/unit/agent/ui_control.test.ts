// @vitest-environment jsdom
import { beforeEach, describe, expect, test } from 'vitest';
import type { ActiveViewer } from '../../../src/capture/active_viewer';
import { AgentControl, type ControlContext } from '../../../src/agent/ui_control';
import { AgentControlPoll } from '../../../src/agent/ui_control_poll';
import { ControlErrors as E, errorText, parseControlRequest, type AgentControlRequest } from '../../../src/agent/ui_control_request';

const NOW = Date.parse('2026-12-17T10:00:00.000Z');
const at = (offsetMs: number) => new Date(NOW + offsetMs).toISOString();
const ID = 'req_0123456789abcdef';

describe('which control requests count', () => {
  test.each([
    ['5,000 ms ahead', { at: at(5_000) }, true],
    ['5,001 ms ahead', { at: at(5_001) }, false],
    ['30,000 ms old', { at: at(-30_000) }, true],
    ['30,001 ms old', { at: at(-30_001) }, false],
    ['an unparsable time', { at: 'yesterday' }, false],
    ['a time that is not text', { at: NOW }, false],
    ['an id of 15 characters', { id: 'a'.repeat(15) }, false],
    ['an id of 80 characters', { id: 'a'.repeat(80) }, true],
    ['an id of 81 characters', { id: 'a'.repeat(81) }, false],
    ['an id with a dot', { id: 'abcdefghijklmnop.' }, false],
    ['an unknown operation', { op: 'delete' }, false],
  ])('%s', (_name, change, accepted) => {
    const request = { id: ID, at: at(0), op: 'snapshot', ...change };
    expect(parseControlRequest(JSON.stringify(request), NOW) !== null).toBe(accepted);
  });

  test.each([[''], ['not json'], ['[1]'], ['null']])('%j is no request', (text) => {
    expect(parseControlRequest(text, NOW)).toBeNull();
  });
});

const CONTEXT: ControlContext = { path: '/docs/a.md', kind: 'markdown', generation: 1, loading: false, error: null };

function page(html: string): Document {
  document.body.innerHTML = html;
  return document;
}

function control(overrides: { context?: () => ControlContext; viewer?: ActiveViewer | null; opened?: string[] } = {}) {
  let n = 0;
  const opened = overrides.opened ?? [];
  return new AgentControl({
    doc: document,
    context: overrides.context ?? (() => CONTEXT),
    openFile: async (path) => {
      opened.push(path);
    },
    viewer: () => overrides.viewer ?? null,
    capture: async () => 'data:image/png;base64,AAAA',
    skin: async (command) => ({ applied: command }),
    newId: () => `snap-${++n}`,
    visible: (element) => !(element as HTMLElement).hidden && (element as HTMLElement).style.display !== 'none',
  });
}

const request = (op: AgentControlRequest['op'], fields: Record<string, unknown> = {}): AgentControlRequest => ({ id: ID, at: at(0), op, ...fields });

async function refusal(promise: Promise<unknown>): Promise<string> {
  try {
    await promise;
  } catch (error) {
    return (error as Error).message;
  }
  return 'no refusal';
}

describe('snapshots', () => {
  beforeEach(() => {
    page(`
      <main data-tiru-document="">Document text here
        <button aria-label="Save">S</button>
        <label>Name <input value="Ann"></label>
        <input type="password" value="secret">
        <input type="checkbox" checked title="Wrap">
        <button hidden>Hidden</button>
        <div role="tab">Tab one</div>
        <div contenteditable="true">Edit me</div>
        <span data-tiru-user-only=""><button>Overwrite disk</button></span>
      </main>
      <div class="tiru-agent-panel"><textarea></textarea></div>`);
  });

  test('lists visible controls with labels and never a password value', async () => {
    const snapshot = await control().execute(request('snapshot'));
    expect(snapshot.controls).toEqual([
      { id: 'e1', role: 'button', label: 'Save', disabled: false },
      { id: 'e2', role: 'input', label: 'Name', disabled: false, value: 'Ann', checked: false },
      { id: 'e3', role: 'input', label: 'input', disabled: false },
      { id: 'e4', role: 'input', label: 'Wrap', disabled: false, value: 'on', checked: true },
      { id: 'e5', role: 'tab', label: 'Tab one', disabled: false },
      { id: 'e6', role: 'div', label: 'Edit me', disabled: false },
    ]);
    expect(JSON.stringify(snapshot)).not.toContain('secret');
    expect(snapshot.context).toEqual(CONTEXT);
    expect(snapshot.viewer).toBeNull();
  });

  test('caps the controls at 400 and the text at 24,000 characters', async () => {
    page(`<main data-tiru-document="">${'x'.repeat(24_001)}${'<button>b</button>'.repeat(401)}</main>`);
    const snapshot = await control().execute(request('snapshot'));
    expect((snapshot.controls as unknown[]).length).toBe(400);
    expect((snapshot.text as string).length).toBe(24_000);
    expect(snapshot.textTruncated).toBe(true);
  });

  test('a text of exactly 24,000 characters is whole', async () => {
    page(`<main data-tiru-document="">${'x'.repeat(24_000)}</main>`);
    const snapshot = await control().execute(request('snapshot'));
    expect(snapshot.textTruncated).toBe(false);
  });

  test.each([
    ['an open error', { ...CONTEXT, error: 'Cannot read file' }, 'Cannot read file'],
    ['a running export', { ...CONTEXT, loading: true }, E.loading],
  ])('an image is refused during %s', async (_name, context, message) => {
    expect(await refusal(control({ context: () => context }).execute(request('snapshot', { png: true })))).toBe(message);
  });

  test('a context that changes during the capture is refused', async () => {
    let generation = 1;
    const agent = control({ context: () => ({ ...CONTEXT, generation: generation++ }) });
    expect(await refusal(agent.execute(request('snapshot', { png: true })))).toBe(E.changedWhileCapturing);
  });
});

describe('actions', () => {
  let clicks: number;
  beforeEach(() => {
    clicks = 0;
    page(`<main data-tiru-document="">
      <button id="go">Go</button>
      <input id="name">
      <input id="ro" readonly>
      <input id="pw" type="password">
      <div id="plain" role="button">Plain</div>
      <button id="off" disabled>Off</button>
      </main>`);
    document.getElementById('go')!.addEventListener('click', () => clicks++);
  });

  async function fresh(agent: AgentControl): Promise<string> {
    return (await agent.execute(request('snapshot'))).snapshot as string;
  }

  test('a click goes through once; the same snapshot is stale after it', async () => {
    const agent = control();
    const snapshot = await fresh(agent);
    expect(await agent.execute(request('click', { snapshot, target: 'e1' }))).toMatchObject({ dispatched: true });
    expect(clicks).toBe(1);
    expect(await refusal(agent.execute(request('click', { snapshot, target: 'e1' })))).toBe(E.stale);
    expect(clicks).toBe(1);
  });

  test('a context change after the snapshot makes it stale', async () => {
    let generation = 1;
    const agent = control({ context: () => ({ ...CONTEXT, generation }) });
    const snapshot = await fresh(agent);
    generation = 2;
    expect(await refusal(agent.execute(request('click', { snapshot, target: 'e1' })))).toBe(E.stale);
  });

  test('fill sets the value and tells the page', async () => {
    const agent = control();
    const input = document.getElementById('name') as HTMLInputElement;
    const events: string[] = [];
    input.addEventListener('input', () => events.push('input'));
    input.addEventListener('change', () => events.push('change'));
    await agent.execute(request('fill', { snapshot: await fresh(agent), target: 'e2', value: 'Bea' }));
    expect(input.value).toBe('Bea');
    expect(events).toEqual(['input', 'change']);
  });

  test.each([
    ['fill a read-only input', 'fill', { target: 'e3', value: 'x' }, E.readOnly],
    ['fill a password', 'fill', { target: 'e4', value: 'x' }, E.nativeInput],
    ['fill a plain element', 'fill', { target: 'e5', value: 'x' }, E.notEditable],
    ['fill with a number', 'fill', { target: 'e2', value: 5 }, E.badValue],
    ['fill with 100,001 characters', 'fill', { target: 'e2', value: 'x'.repeat(100_001) }, E.badValue],
    ['press an unknown key', 'press', { target: 'e1', key: 'F5' }, E.badKey],
    ['scroll by 10,001', 'scroll', { target: 'e1', amount: 10_001 }, E.badAmount],
    ['scroll the page by Infinity', 'scroll', { amount: Infinity }, E.badScroll],
    ['click a disabled button', 'click', { target: 'e6' }, E.unavailable],
    ['click an unknown control', 'click', { target: 'e99' }, E.unavailable],
    ['open a relative path', 'open', { path: 'docs/a.md' }, E.badOpenPath],
    ['ask for an unknown camera move', 'viewer', { viewer: { action: 'spin' } }, E.badViewerAction],
    ['move the camera by 10,001', 'viewer', { viewer: { action: 'pan', x: 10_001 } }, E.badCameraValue],
    ['move the camera without a viewer', 'viewer', { viewer: { action: 'fit' } }, E.noCamera],
  ] as const)('%s is refused', async (_name, op, fields, message) => {
    const agent = control();
    expect(await refusal(agent.execute(request(op, { snapshot: await fresh(agent), ...fields })))).toBe(message);
  });

  test('a control that became user-only is refused', async () => {
    const agent = control();
    const snapshot = await fresh(agent);
    document.getElementById('go')!.setAttribute('data-tiru-user-only', '');
    expect(await refusal(agent.execute(request('click', { snapshot, target: 'e1' })))).toBe(E.userOnly);
  });

  test.each([['/docs/b.md'], ['C:\\docs\\b.md'], ['D:/b.md'], ['\\\\server\\share\\b.md']])('open takes the absolute path %s', async (path) => {
    const opened: string[] = [];
    const agent = control({ opened });
    await agent.execute(request('open', { snapshot: await fresh(agent), path }));
    expect(opened).toEqual([path]);
  });

  test('a different expected path is refused before anything else', async () => {
    expect(await refusal(control().execute(request('snapshot', { expectedPath: '/docs/b.md' })))).toBe(E.pathChanged);
  });

  test('skin needs no snapshot and ignores the expected path', async () => {
    expect(await control().execute(request('skin', { expectedPath: '/else', skin: { skin: 'neu' } }))).toEqual({ applied: { skin: 'neu' } });
  });

  test('the camera action reaches the viewer', async () => {
    const acts: unknown[] = [];
    const viewer: ActiveViewer = { path: CONTEXT.path!, capture: async () => '', inspect: () => ({ kind: 'model' }), act: async (a) => acts.push(a) };
    const agent = control({ viewer });
    const snapshot = await agent.execute(request('snapshot'));
    expect(snapshot.viewer).toEqual({ kind: 'model' });
    await agent.execute(request('viewer', { snapshot: snapshot.snapshot, viewer: { action: 'zoom', factor: 2 } }));
    expect(acts).toEqual([{ action: 'zoom', factor: 2 }]);
  });
});

describe('the control poll', () => {
  function folder(files: Record<string, string>) {
    return {
      files,
      read: async (name: string) => files[name] ?? '',
      write: async (name: string, content: string) => {
        files[name] = content;
      },
    };
  }

  test('a request is answered once, also when written again', async () => {
    const data = folder({ 'agent-control-request.json': JSON.stringify({ id: ID, at: at(0), op: 'skin', skin: {} }) });
    let runs = 0;
    const poll = new AgentControlPoll({ files: data, execute: async () => ({ n: ++runs }), now: () => NOW });
    await poll.poll();
    await poll.poll();
    expect(runs).toBe(1);
    expect(JSON.parse(data.files[`agent-control-result-${ID}.json`]!)).toEqual({ id: ID, ok: true, n: 1 });
    // A new page load meets the answer and does not run the request again.
    await new AgentControlPoll({ files: data, execute: async () => ({ n: ++runs }), now: () => NOW }).poll();
    expect(runs).toBe(1);
  });

  test('a refusal is answered as the platform renders errors', async () => {
    const data = folder({ 'agent-control-request.json': JSON.stringify({ id: ID, at: at(0), op: 'click' }) });
    await new AgentControlPoll({ files: data, execute: async () => Promise.reject(new Error(E.stale)), now: () => NOW }).poll();
    expect(JSON.parse(data.files[`agent-control-result-${ID}.json`]!)).toEqual({ id: ID, ok: false, error: `Error: ${E.stale}` });
    expect(errorText('plain')).toBe('Error: plain');
  });

  test('an expired request gets no answer', async () => {
    const data = folder({ 'agent-control-request.json': JSON.stringify({ id: ID, at: at(-30_001), op: 'snapshot' }) });
    await new AgentControlPoll({ files: data, execute: async () => ({}), now: () => NOW }).poll();
    expect(Object.keys(data.files)).toEqual(['agent-control-request.json']);
  });
});
