import { describe, expect, test } from 'vitest';
import type { WorkerLike } from '../../src/workers/run_worker';
import { readViewWorkbook } from '../../src/workers/sheet/hardened_workbook';
import { plainData } from '../../src/workers/sheet/plain_data';
import { readWorkbookInWorker, WORKBOOK_READ_TIMED_OUT, WORKBOOK_TOO_LARGE } from '../../src/workers/sheet/sheet_worker';
import { hostileWorkbook } from '../support/sheet_view_files';

// A worker that takes the request and never answers, as a parse caught in a crafted file would.
function heldWorker(ended: string[]): () => WorkerLike {
  return () => ({ onmessage: null, onerror: null, postMessage: () => undefined, terminate: () => void ended.push('ended') });
}

describe('reading a workbook for the view', () => {
  test('a parse held past the limit fails with its text and the worker is ended', async () => {
    const ended: string[] = [];
    await expect(readWorkbookInWorker(new Uint8Array([0x50, 0x4b, 3, 4]), false, { worker: heldWorker(ended), answerMs: 20 })).rejects.toThrow(WORKBOOK_READ_TIMED_OUT);
    expect(ended).toEqual(['ended']);
  });

  test('a legacy workbook above the limit is refused before any worker starts', async () => {
    const ended: string[] = [];
    await expect(readWorkbookInWorker(new Uint8Array(11), false, { worker: heldWorker(ended), maxBytes: 10 })).rejects.toThrow(WORKBOOK_TOO_LARGE);
    expect(ended).toEqual([]);
  });

  test('records lose their prototypes and "__proto__" keys, shared records stay shared', () => {
    const style = { bold: true };
    const source = JSON.parse('{"__proto__": {"polluted": 1}, "cells": [{"__proto__": {"x": 1}, "v": 1}], "a": {}, "b": {}}') as Record<string, unknown>;
    source.a = style;
    source.b = style;
    const plain = plainData(source) as Record<string, unknown> & { cells: Array<Record<string, unknown>> };
    expect(plain).toBe(source);
    expect(Object.getPrototypeOf(plain)).toBeNull();
    expect(Object.keys(plain)).toEqual(['cells', 'a', 'b']);
    expect(Object.keys(plain.cells[0]!)).toEqual(['v']);
    expect(Object.getPrototypeOf(plain.cells[0]!)).toBeNull();
    expect(plain.a).toBe(plain.b);
  });

  test('the hostile workbook reads without its "__proto__" sheet and leaves Object.prototype alone', () => {
    const workbook = plainData(readViewWorkbook(hostileWorkbook(), false));
    expect(workbook.SheetNames).toEqual(['Data']);
    expect(Object.getPrototypeOf(workbook.Sheets)).toBeNull();
    expect(workbook.Sheets.Data!.A2!.v).toBe('Ada');
    expect(Object.getOwnPropertyNames(Object.prototype)).not.toContain('polluted');
  });
});
