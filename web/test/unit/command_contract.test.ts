import { describe, expect, test } from 'vitest';
import { sourceFingerprint } from '../../src/bridge/fingerprints';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { loadContractCases, runContractCase } from '../contract/contract_case';
import { contractBridge, fakeTarget } from '../contract/fake_target';

const tables = loadContractCases();

describe.each(tables)('command contract $file against the fake bridge', ({ cases }) => {
  test.each(cases)('$name', async (contractCase) => {
    const result = await runContractCase(contractCase, fakeTarget(contractBridge()));
    expect(result.unavailable).toBeNull();
    expect(result.failures).toEqual([]);
  });
});

// A safe write that forgets to compare with the expected content.
function breakSafeWrite(bridge: FakeBridge): void {
  bridge.override('safe_write_text_file', (args) => {
    const { path, content } = args as { path: string; content: string };
    const fs = bridge.core.fs;
    const previous = sourceFingerprint(fs.readFile(path));
    const next = new TextEncoder().encode(content);
    fs.writeFile(path, next);
    return { outcome: 'written', previousFingerprint: previous, nextFingerprint: sourceFingerprint(next), snapshotPath: null, durabilityWarning: null };
  });
}

test('the contract catches a fake whose safe write does not compare', async () => {
  const safeWriteCases = tables.flatMap(({ cases }) => cases).filter((c) => c.steps.some((s) => s.call === 'safe_write_text_file'));
  const failing: string[] = [];
  for (const contractCase of safeWriteCases) {
    const bridge = contractBridge();
    breakSafeWrite(bridge);
    const { failures } = await runContractCase(contractCase, fakeTarget(bridge));
    if (failures.length > 0) failing.push(contractCase.name);
  }
  expect(failing).toContain('a safe write over other content is a conflict that changes nothing');
});
