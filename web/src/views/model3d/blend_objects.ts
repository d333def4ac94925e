import * as THREE from 'three';
import type { BlendResult } from '../../workers/blend/blend_reader';

const NO_MATERIAL_GREY = 0.8;

// Packed images as textures; an image the engine cannot decode is left out.
export async function blendTextures(result: BlendResult): Promise<(THREE.Texture | null)[]> {
  return Promise.all(
    result.images.map(async (image) => {
      try {
        const bitmap = await createImageBitmap(new Blob([image.bytes as BlobPart], { type: image.mime }), { imageOrientation: 'flipY' });
        const texture = new THREE.Texture(bitmap);
        texture.colorSpace = THREE.SRGBColorSpace;
        texture.wrapS = texture.wrapT = THREE.RepeatWrapping;
        texture.anisotropy = 4;
        texture.flipY = false;
        texture.needsUpdate = true;
        return texture;
      } catch {
        return null;
      }
    }),
  );
}

// The reader's meshes as three.js meshes, one material per group.
export function blendMeshes(result: BlendResult, textures: (THREE.Texture | null)[]): THREE.Mesh[] {
  const materials = result.materials.map((material) => {
    const texture = material.texture >= 0 ? (textures[material.texture] ?? null) : null;
    return new THREE.MeshStandardMaterial({
      name: material.name,
      color: texture ? 0xffffff : new THREE.Color().setRGB(...material.color, THREE.LinearSRGBColorSpace),
      map: texture,
      roughness: 0.8,
      metalness: 0,
      side: THREE.DoubleSide,
      alphaTest: texture ? 0.5 : 0,
    });
  });
  const grey = new THREE.MeshStandardMaterial({
    color: new THREE.Color().setRGB(NO_MATERIAL_GREY, NO_MATERIAL_GREY, NO_MATERIAL_GREY, THREE.LinearSRGBColorSpace),
    roughness: 0.8,
    metalness: 0,
    side: THREE.DoubleSide,
  });
  let greyUsed = false;
  const meshes = result.meshes.map((mesh) => {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(mesh.position, 3));
    geometry.setAttribute('normal', new THREE.BufferAttribute(mesh.normal, 3));
    if (mesh.uv) geometry.setAttribute('uv', new THREE.BufferAttribute(mesh.uv, 2));
    geometry.setIndex(new THREE.BufferAttribute(mesh.index, 1));
    const used = mesh.groups.map((group, i) => {
      geometry.addGroup(group.start, group.count, i);
      const material = group.material >= 0 ? materials[group.material] : undefined;
      if (!material) greyUsed = true;
      return material ?? grey;
    });
    const shown = new THREE.Mesh(geometry, used);
    shown.name = mesh.name;
    return shown;
  });
  if (!greyUsed) grey.dispose();
  return meshes;
}
