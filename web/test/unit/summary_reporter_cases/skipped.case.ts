import { expect, test } from 'vitest';

test('passes', () => expect(true).toBe(true));
test.skip('is skipped', () => expect(true).toBe(false));
