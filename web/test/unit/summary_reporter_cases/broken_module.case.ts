import { expect, test } from 'vitest';

throw new Error('this file fails while loading');

test('never collected', () => expect(true).toBe(true));
