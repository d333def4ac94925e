import { expect, test } from 'vitest';

test('adds', () => expect(1 + 1).toBe(2));
test('joins', () => expect(['a', 'b'].join('')).toBe('ab'));
