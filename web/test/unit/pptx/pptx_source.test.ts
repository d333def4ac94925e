import { expect, test } from 'vitest';
import type { OfficeSourceServices } from '../../../src/views/office/office_package_source';
import { PRESENTATION_LIMIT_BYTES, PRESENTATION_TOO_LARGE, readPresentation } from '../../../src/views/pptx/pptx_source';

function stub(size: number | null): { services: OfficeSourceServices; calls: string[] } {
  const calls: string[] = [];
  const refuse = () => Promise.reject(new Error('not used for presentations'));
  const services: OfficeSourceServices = {
    inApplication: true,
    fileSize: async (path) => (calls.push(`stat ${path}`), size),
    fingerprint: refuse,
    readIndex: refuse,
    readRange: refuse,
    fileUrl: (path) => `asset://localhost${path}`,
    fetch: async (url) => (calls.push(`fetch ${url}`), new Response(Uint8Array.from([7, 7]))),
  };
  return { services, calls };
}

test.each([
  { size: PRESENTATION_LIMIT_BYTES, read: true },
  { size: null, read: true },
  { size: PRESENTATION_LIMIT_BYTES + 1, read: false },
])('a presentation of $size bytes is read whole: $read', async ({ size, read }) => {
  const { services, calls } = stub(size);
  const reading = readPresentation({ path: '/d/big.pptx', generation: 2 }, services);
  if (read) await expect(reading).resolves.toEqual(Uint8Array.from([7, 7]));
  else await expect(reading).rejects.toThrow(PRESENTATION_TOO_LARGE);
  expect(calls).toEqual(['stat /d/big.pptx', ...(read ? ['fetch asset://localhost/d/big.pptx?tiru-revision=2'] : [])]);
});

test('a restored draft is taken as handed over, as a copy', async () => {
  const { services, calls } = stub(PRESENTATION_LIMIT_BYTES * 2);
  const draft = Uint8Array.from([1, 2, 3]);
  const bytes = await readPresentation({ path: '/d/a.pptx', generation: 1, sourceBytes: draft }, services);
  expect({ bytes, copied: bytes !== draft, calls }).toEqual({ bytes: draft, copied: true, calls: [] });
});
