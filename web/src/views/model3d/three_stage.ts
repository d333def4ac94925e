import * as THREE from 'three';
import { captureCanvas } from '../../capture/canvas_capture';

// The page's WebGL set-up, shared by every three.js view: renderer creation and release,
// capture, disposal and the agent's camera acts.

export const ZOOM_FACTOR_TEXT = 'Zoom factor must be 0.1–10';

// A transparent renderer lets the container's background show through.
export function createRenderer(container: HTMLElement, options: { transparent?: boolean } = {}): THREE.WebGLRenderer {
  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: options.transparent === true, preserveDrawingBuffer: false });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setSize(Math.max(1, container.clientWidth), Math.max(1, container.clientHeight));
  renderer.domElement.style.display = 'block';
  container.appendChild(renderer.domElement);
  return renderer;
}

// Fits the drawing buffer and the camera's aspect to the container's current size.
export function sizeToContainer(renderer: THREE.WebGLRenderer, camera: THREE.PerspectiveCamera, container: HTMLElement): void {
  const width = Math.max(1, container.clientWidth);
  const height = Math.max(1, container.clientHeight);
  renderer.setSize(width, height);
  camera.aspect = width / height;
  camera.updateProjectionMatrix();
}

// Gives the context back at once: WebGL contexts are few and the page keeps living.
export function releaseRenderer(renderer: THREE.WebGLRenderer): void {
  renderer.dispose();
  renderer.forceContextLoss();
  renderer.domElement.remove();
}

// The canvas is read right after a render, while its drawing buffer still holds the frame.
export function captureRendered(canvas: HTMLCanvasElement, render: () => void, background?: string): string {
  render();
  return captureCanvas(canvas, background);
}

export function disposeObject(root: THREE.Object3D): void {
  root.traverse((object) => {
    const mesh = object as THREE.Mesh;
    mesh.geometry?.dispose();
    const materials = mesh.material ? (Array.isArray(mesh.material) ? mesh.material : [mesh.material]) : [];
    for (const material of materials) {
      for (const value of Object.values(material)) if (value instanceof THREE.Texture) value.dispose();
      material.dispose();
    }
  });
}

// The factor of a "zoom" act; anything missing or outside 0.1–10 is refused.
export function zoomFactorOf(action: { [field: string]: unknown }): number {
  const factor = action.factor;
  if (typeof factor !== 'number' || !Number.isFinite(factor) || factor < 0.1 || factor > 10) throw new Error(ZOOM_FACTOR_TEXT);
  return factor;
}

export type CameraAct = { action: string; [field: string]: unknown };

const numberOr0 = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

// Orbit about the target, in a frame where the camera's up is +y: azimuth and polar angle
// decrease by x and y; the polar angle stays off the poles.
export function orbitCamera(camera: THREE.PerspectiveCamera, target: THREE.Vector3, x: number, y: number): void {
  const toYUp = new THREE.Quaternion().setFromUnitVectors(camera.up.clone().normalize(), new THREE.Vector3(0, 1, 0));
  const offset = camera.position.clone().sub(target).applyQuaternion(toYUp);
  const spherical = new THREE.Spherical().setFromVector3(offset);
  spherical.theta -= x;
  spherical.phi = THREE.MathUtils.clamp(spherical.phi - y, 0.01, Math.PI - 0.01);
  offset.setFromSpherical(spherical).applyQuaternion(toYUp.invert());
  camera.position.copy(target).add(offset);
  camera.lookAt(target);
}

export function panCamera(camera: THREE.PerspectiveCamera, target: THREE.Vector3, x: number, y: number): void {
  const w = camera.position.distanceTo(target);
  const right = new THREE.Vector3().setFromMatrixColumn(camera.matrix, 0);
  const up = new THREE.Vector3().setFromMatrixColumn(camera.matrix, 1);
  const move = right.multiplyScalar(-x * w * 0.001).add(up.multiplyScalar(y * w * 0.001));
  camera.position.add(move);
  target.add(move);
}

export function zoomCamera(camera: THREE.PerspectiveCamera, target: THREE.Vector3, factor: number): void {
  const offset = camera.position.clone().sub(target).divideScalar(factor);
  camera.position.copy(target).add(offset);
}

// Frames the sphere from a fixed direction, the near and far planes around it.
export function fitCamera(camera: THREE.PerspectiveCamera, target: THREE.Vector3, sphere: THREE.Sphere, zUp: boolean): void {
  const direction = (zUp ? new THREE.Vector3(-1.5, -3, 2) : new THREE.Vector3(-1.5, 2, 3)).normalize();
  const r = Math.max(sphere.radius, 1e-6);
  const d = r / Math.sin(THREE.MathUtils.degToRad(22.5));
  camera.position.copy(sphere.center).addScaledVector(direction, d);
  camera.near = Math.max(d - 3 * r, r / 1000);
  camera.far = d + 10 * r;
  camera.updateProjectionMatrix();
  target.copy(sphere.center);
  camera.lookAt(target);
}

// The camera acts of agent control on a camera with an orbit target.
export function actOnCamera(action: CameraAct, camera: THREE.PerspectiveCamera, target: THREE.Vector3, fit: () => void): void {
  switch (action.action) {
    case 'fit':
      fit();
      return;
    case 'orbit':
      orbitCamera(camera, target, numberOr0(action.x), numberOr0(action.y));
      return;
    case 'pan':
      camera.updateMatrix();
      panCamera(camera, target, numberOr0(action.x), numberOr0(action.y));
      return;
    case 'zoom':
      zoomCamera(camera, target, zoomFactorOf(action));
      return;
    default:
      throw new Error('3D models support fit, orbit, pan and zoom');
  }
}
