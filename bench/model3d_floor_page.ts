// The floors for the 3D model view: three's glTF loader alone on a bare renderer, and the
// model viewer library's embedded viewer alone, with no application around them.
import { EmbeddedViewer } from 'online-3d-viewer';
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';

// Resolves after the first frame that shows the model.
export async function bareGltf(bytes: ArrayBuffer, parent: HTMLElement): Promise<void> {
  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setSize(parent.clientWidth, parent.clientHeight);
  parent.appendChild(renderer.domElement);
  const gltf = await new GLTFLoader().parseAsync(bytes, '');
  const scene = new THREE.Scene();
  scene.add(gltf.scene, new THREE.HemisphereLight(0xffffff, 0x8a8a84, 1.6));
  const sphere = new THREE.Box3().setFromObject(gltf.scene).getBoundingSphere(new THREE.Sphere());
  const camera = new THREE.PerspectiveCamera(45, parent.clientWidth / parent.clientHeight, sphere.radius / 100, sphere.radius * 10);
  camera.position.copy(sphere.center).add(new THREE.Vector3(0, 0, sphere.radius * 3));
  camera.lookAt(sphere.center);
  renderer.render(scene, camera);
  await new Promise(requestAnimationFrame);
}

// Resolves once the library reports the model loaded.
export function embeddedViewer(files: File[], parent: HTMLElement): Promise<void> {
  return new Promise((resolve, reject) => {
    const viewer = new EmbeddedViewer(parent, { onModelLoaded: () => resolve(), onModelLoadFailed: () => reject(new Error('load failed')) });
    viewer.LoadModelFromFileList(files);
  });
}
