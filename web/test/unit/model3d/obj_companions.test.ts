import { describe, expect, test } from 'vitest';
import { gltfResourceNames } from '../../../src/views/model3d/gltf_companions';
import { collectCompanions, mtllibCandidates, resolveCompanion, textureNames } from '../../../src/views/model3d/obj_companions';

describe('OBJ companions', () => {
  test.each([
    ['mtllib my mats.mtl\n', ['my mats.mtl', 'my', 'mats.mtl']],
    ['  \tmtllib  sub\\a.mtl  \r\n', ['sub/a.mtl']],
    ['v 1 2 3\n# mtllib no.mtl\nmtllib a.mtl\nmtllib b.mtl\n', ['a.mtl', 'b.mtl']],
    ['mtllib\n', []],
  ])('%j names %j', (obj, names) => {
    expect(mtllibCandidates(obj)).toEqual(names);
  });

  test.each([
    ['map_Kd -s 1 1 1 wood.png', ['wood.png']],
    ['  MAP_KD -clamp on -o 0.5 my wood.png', ['my wood.png']],
    ['bump -bm 0.3 tex\\bump.jpg\nnorm n.png\nKd 1 1 1', ['tex/bump.jpg', 'n.png']],
    ['map_Kd -s 1 1 1', []],
  ])('%j takes %j', (mtl, names) => {
    expect(textureNames(mtl)).toEqual(names);
  });

  test.each([
    ['/m/a.obj', 'b.mtl', '/m/b.mtl'],
    ['/m/a.obj', 'sub/b.mtl', '/m/sub/b.mtl'],
    ['C:\\m\\a.obj', 'sub/b.mtl', 'C:\\m\\sub\\b.mtl'],
    ['/m/a.obj', '/abs/b.mtl', '/abs/b.mtl'],
    ['/m/a.obj', 'D:/x/b.mtl', 'D:/x/b.mtl'],
    ['/m/a.obj', '\\\\server\\b.mtl', '\\\\server\\b.mtl'],
  ])('%s resolves %s to %s', (obj, name, path) => {
    expect(resolveCompanion(obj, name)).toBe(path);
  });

  test('libraries and their textures are read from the OBJ folder; missing ones and repeats are skipped', async () => {
    const files: Record<string, string> = {
      '/m/my mats.mtl': 'newmtl a\nmap_Kd -s 1 1 1 tex/wood.png\nmap_Ks wood.png\n',
      '/m/mats.mtl': 'newmtl b\n',
      '/m/tex/wood.png': 'PNG',
    };
    const asked: string[] = [];
    const read = async (path: string) => {
      asked.push(path);
      if (!(path in files)) throw new Error('missing');
      return new TextEncoder().encode(files[path]).buffer as ArrayBuffer;
    };
    const obj = new TextEncoder().encode('mtllib my mats.mtl\nv 0 0 0\n');
    const taken = await collectCompanions('/m/a.obj', obj, read);
    expect(taken.map((file) => file.name)).toEqual(['my mats.mtl', 'wood.png', 'mats.mtl']);
    expect(asked).toEqual(['/m/my mats.mtl', '/m/tex/wood.png', '/m/my', '/m/mats.mtl']);
  });
});

describe('glTF resources', () => {
  test.each([
    [{ buffers: [{ uri: 'engine%20a.bin' }], images: [{ uri: 'tex/wood.png' }] }, ['engine a.bin', 'tex/wood.png']],
    [{ buffers: [{ uri: 'data:application/octet-stream;base64,AAAA' }, { byteLength: 4 }], images: [{ bufferView: 0 }] }, []],
    [{ buffers: [{ uri: 'a.bin' }, { uri: 'a.bin' }] }, ['a.bin']],
  ])('%j names %j', (json, names) => {
    expect(gltfResourceNames(JSON.stringify(json))).toEqual(names);
  });

  test('a text that is not JSON names nothing', () => {
    expect(gltfResourceNames('{')).toEqual([]);
  });
});
