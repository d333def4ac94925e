import { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import type { ContractTarget, Reply } from './contract_case';

const places = { root: '/contract/root', support: '/contract/support', data: '/contract/data' };

export function contractBridge(): FakeBridge {
  const bridge = new FakeBridge({ dataDir: places.data, supportDir: places.support });
  bridge.core.fs.makeDirs(places.root);
  return bridge;
}

function parentOf(path: string): string {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

// The contract's view of the fake bridge.
export function fakeTarget(bridge: FakeBridge): ContractTarget {
  const fs = bridge.core.fs;
  return {
    places,
    writeFile(path, bytes, mode, mtime) {
      fs.makeDirs(parentOf(path));
      fs.writeFile(path, bytes);
      if (mode !== undefined) fs.setMode(path, mode);
      if (mtime !== undefined) fs.setTimes(path, mtime * 1000);
    },
    makeDir: (path) => fs.makeDirs(path),
    async call(command, args): Promise<Reply> {
      try {
        const value = await bridge.invoke(command, args);
        return value instanceof ArrayBuffer ? { kind: 'raw', bytes: new Uint8Array(value) } : { kind: 'json', value };
      } catch (error) {
        return { kind: 'error', error: String(error) };
      }
    },
    entry(path) {
      const node = fs.tryStat(path);
      if (!node) return null;
      return node.kind === 'dir' ? { kind: 'dir' } : { kind: 'file', bytes: node.bytes, mode: node.mode };
    },
    list: (path) => (fs.isDir(path) ? fs.list(path) : null),
  };
}
