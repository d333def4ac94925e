import { describe, expect, test } from 'vitest';
import { updateClassText } from '../../../src/settings/updater/update_error_class';
import { PROXY_CHECK_TIMEOUT_MS, UpdaterFlow } from '../../../src/settings/updater/updater_flow';
import { fails, fakeDeps, handle, succeeds } from './fake_updater_deps';

describe('error classes', () => {
  test.each([
    ['Error:   Invalid  signature', 'UPD-SIGNATURE: Invalid signature'],
    ['error sending request for url (https://h/latest.json)', 'UPD-NETWORK: error sending request for url (https://h/latest.json)'],
    ['the update was signed with another key: keyid AB', 'UPD-SIGNATURE: the update was signed with another key: keyid AB'],
    ['connection reset by peer', 'UPD-NETWORK: connection reset by peer'],
    ['operation timed out', 'UPD-NETWORK: operation timed out'],
    ['invalid zip archive', 'UPD-PACKAGE: invalid zip archive'],
    ['Permission denied', 'UPD-INSTALL: Permission denied'],
    ['', 'UPD-INSTALL: unknown error'],
    ['ERROR: \n\t', 'UPD-INSTALL: unknown error'],
  ])('%j → %j', (message, expected) => {
    expect(updateClassText(message)).toBe(expected);
    expect(updateClassText(new Error(message))).toBe(expected);
  });

  test('a long text is cut to 220 characters of class text', () => {
    const text = updateClassText(new Error('x'.repeat(300)));
    expect(text).toHaveLength(220);
    expect(text.startsWith('UPD-INSTALL: xxx')).toBe(true);
  });

  test('an object with a message counts by its message', () => {
    expect(updateClassText({ message: 'tls handshake failed' })).toBe('UPD-NETWORK: tls handshake failed');
  });
});

describe('checking', () => {
  test('outside the program the check is an error without asking anything', async () => {
    const { deps, record } = fakeDeps();
    deps.inApp = () => false;
    expect(await new UpdaterFlow(deps).checkForUpdate()).toEqual({ status: 'error' });
    expect(record.checkOptions).toEqual([]);
  });

  test('a direct network failure is retried through each system proxy in order', async () => {
    const { deps, record } = fakeDeps({
      checks: [new Error('error sending request'), new Error('connection refused'), handle('1.0.0')],
      proxies: async () => ['http://first:8080', '', 'socks5://second:1080'],
    });
    const result = await new UpdaterFlow(deps).checkForUpdate();
    expect(result.status).toBe('update');
    expect(record.checkOptions).toEqual([
      {},
      { proxy: 'http://first:8080', timeout: PROXY_CHECK_TIMEOUT_MS },
      { proxy: 'socks5://second:1080', timeout: PROXY_CHECK_TIMEOUT_MS },
    ]);
    expect(record.logs).toContain('updater: 直连检查失败，改走系统代理 http://first:8080 ｜ UPD-NETWORK: error sending request');
    expect(record.logs).toContain('updater: 直连检查失败，改走系统代理 socks5://second:1080 ｜ UPD-NETWORK: connection refused');
    expect(record.logs).toContain('updater: available 1.0.0 (cur 0.9.26)');
  });

  test('a signature error through a proxy ends the loop at once', async () => {
    const { deps, record } = fakeDeps({
      checks: [new Error('error sending request'), new Error('Invalid signature'), handle('1.0.0')],
      proxies: async () => ['http://first:8080', 'http://second:8080'],
    });
    expect(await new UpdaterFlow(deps).checkForUpdate()).toEqual({ status: 'error' });
    expect(record.checkOptions).toHaveLength(2);
    expect(record.logs).toContain('updater: check failed: UPD-SIGNATURE: Invalid signature');
  });

  test.each([
    ['no proxies', async () => []],
    ['an answer that is not a list', async () => 'http://p:1'],
    ['a failed call', async () => Promise.reject(new Error('no'))],
    ['only empty texts', async () => ['']],
  ])('with %s the direct failure stands', async (_name, proxies) => {
    const { deps, record } = fakeDeps({ checks: [new Error('dns error')], proxies });
    expect(await new UpdaterFlow(deps).checkForUpdate()).toEqual({ status: 'error' });
    expect(record.checkOptions).toHaveLength(1);
    expect(record.logs).toContain('updater: check failed: UPD-NETWORK: dns error');
  });

  test('a failure that is not a network failure asks for no proxies', async () => {
    let asked = false;
    const { deps, record } = fakeDeps({
      checks: [new Error('the update feed offers no package for linux-x86_64')],
      proxies: async () => ((asked = true), ['http://p:1']),
    });
    await new UpdaterFlow(deps).checkForUpdate();
    expect(asked).toBe(false);
    expect(record.checkOptions).toHaveLength(1);
  });

  test('no update answers latest', async () => {
    const { deps, record } = fakeDeps({ checks: [null] });
    expect(await new UpdaterFlow(deps).checkForUpdate()).toEqual({ status: 'latest' });
    expect(record.logs).toContain('updater: up to date');
  });

  test('the same version keeps its controller and releases the new handle; another version gets a new one', async () => {
    const { deps, record } = fakeDeps({ checks: [handle('1.0.0', 1), handle('1.0.0', 2), handle('1.0.1', 3)], downloads: [succeeds()] });
    const flow = new UpdaterFlow(deps);
    const first = await flow.checkForUpdate();
    if (first.status !== 'update') throw new Error('no update');
    await first.download.download();
    const second = await flow.checkForUpdate();
    expect(second.status === 'update' && second.download).toBe(first.download);
    expect(first.download.downloaded).toBe(true);
    expect(record.released).toEqual([2]);
    const third = await flow.checkForUpdate();
    expect(third.status === 'update' && third.download.version).toBe('1.0.1');
    expect(third.status === 'update' && third.download.downloaded).toBe(false);
  });
});

async function offered(script: Parameters<typeof fakeDeps>[0]) {
  const { deps, record } = fakeDeps({ checks: [handle('1.0.0')], ...script });
  const result = await new UpdaterFlow(deps).checkForUpdate();
  if (result.status !== 'update') throw new Error('no update');
  return { download: result.download, record };
}

describe('downloading', () => {
  test('two connection resets are retried after 900 and 2,400 ms', async () => {
    const { download, record } = await offered({ downloads: [fails('connection reset'), fails('connection reset'), succeeds()] });
    await download.download();
    expect(record.waits).toEqual([900, 2_400]);
    expect(download.downloaded).toBe(true);
    expect(record.logs).toContain('[UPD] 第 1 次失败 UPD-NETWORK: connection reset ｜准备重试');
  });

  test('a third network failure gives up, and a later call starts afresh', async () => {
    const { download, record } = await offered({
      downloads: [fails('connection reset'), fails('connection reset'), fails('connection reset'), succeeds()],
    });
    await expect(download.download()).rejects.toThrow('connection reset');
    expect(record.waits).toEqual([900, 2_400]);
    expect(record.logs).toContain('[UPD] 第 3 次失败 UPD-NETWORK: connection reset ｜不再重试');
    await download.download();
    expect(record.downloadCalls).toBe(4);
  });

  test('a signature failure is final at once', async () => {
    const { download, record } = await offered({ downloads: [fails('the update signature does not match the package'), succeeds()] });
    await expect(download.download()).rejects.toThrow('signature');
    expect(record.waits).toEqual([]);
    expect(record.downloadCalls).toBe(1);
  });

  test('the background download, the card and the install join one download', async () => {
    const { download, record } = await offered({ downloads: [succeeds()] });
    await Promise.all([download.download(), download.download(), download.install()]);
    expect(record.downloadCalls).toBe(1);
    expect(record.installs).toBe(1);
  });

  test.each([
    ['a known size', 200, [50, 50, 100], [null, 25, 50, 99, 100]],
    ['an unknown size', null, [50, 50], [null, null, null, 100]],
  ])('progress with %s', async (_name, total, chunks, expected) => {
    const { download } = await offered({ downloads: [succeeds(7, total, chunks)] });
    const seen: Array<number | null> = [];
    await download.download((percent) => seen.push(percent));
    expect(seen).toEqual(expected);
  });

  test('a finished download finishes at once', async () => {
    const { download, record } = await offered({ downloads: [succeeds()] });
    await download.download();
    await download.download();
    expect(record.downloadCalls).toBe(1);
  });
});

describe('installing', () => {
  test('a failed install fails with its class text, cut to 220 characters', async () => {
    const { download, record } = await offered({ downloads: [succeeds()], install: new Error('Error: ' + 'disk '.repeat(60)) });
    const failure = await download.install().catch((error: Error) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toHaveLength(220);
    expect((failure as Error).message.startsWith('UPD-INSTALL: disk disk')).toBe(true);
    expect(record.restarts).toBe(0);
  });

  test('installed, then restarted', async () => {
    const { download, record } = await offered({ downloads: [succeeds()] });
    await download.install();
    expect(record.logs.filter((line) => line.startsWith('[UPD] 开始安装') || line.startsWith('[UPD] 安装成功') || line.startsWith('[UPD] 已发出重启'))).toHaveLength(3);
  });

  test('a restart the user cancelled keeps the installed version for the next try', async () => {
    const { download, record } = await offered({ downloads: [succeeds()], restart: false });
    await download.install();
    await download.install();
    expect(record.installs).toBe(1);
    expect(record.restarts).toBe(2);
    expect(record.logs).not.toContain('[UPD] 已发出重启');
  });
});
