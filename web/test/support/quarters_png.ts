import { crc32, deflateSync } from 'node:zlib';

// A large palette PNG of four coloured quarters and a green square at the centre; rows equal
// to the one above are filtered to zeros, so the zlib stream is quick to make.
export function quartersPng(width: number, height: number): Uint8Array {
  const palette = Buffer.from([255, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255, 0]);
  const index = (x: number, y: number): number => {
    if (x >= width / 2 && x < width / 2 + 200 && y >= height / 2 && y < height / 2 + 200) return 4;
    return (x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2);
  };
  const stride = width + 1;
  const raw = Buffer.alloc(stride * height);
  let previous = -1;
  for (let y = 0; y < height; y += 1) {
    const band = y < height / 2 ? 0 : y < height / 2 + 200 ? 1 : 2;
    if (band === previous) raw[y * stride] = 2;
    else for (let x = 0; x < width; x += 1) raw[y * stride + 1 + x] = index(x, y);
    previous = band;
  }
  const chunk = (type: string, data: Uint8Array) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    out.set(data, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 3, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('PLTE', palette),
    chunk('IDAT', deflateSync(raw, { level: 1 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
