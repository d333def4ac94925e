import { afterAll, expect, test } from 'vitest';

afterAll(() => {
  throw new Error('clean-up failed');
});

test('passes', () => expect(true).toBe(true));
