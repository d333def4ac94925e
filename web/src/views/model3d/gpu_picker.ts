import * as THREE from 'three';
import type { Point3 } from './measure_text';

// Writes each fragment's world position as its colour, so one pixel read gives the point under it.
const WORLD_POSITION = new THREE.ShaderMaterial({
  side: THREE.DoubleSide,
  vertexShader: `
    varying vec3 vWorld;
    void main() {
      vec4 world = modelMatrix * vec4(position, 1.0);
      vWorld = world.xyz;
      gl_Position = projectionMatrix * viewMatrix * world;
    }`,
  fragmentShader: `
    varying vec3 vWorld;
    void main() { gl_FragColor = vec4(vWorld, 1.0); }`,
});

export function gpuPickingAvailable(renderer: THREE.WebGLRenderer): boolean {
  return renderer.capabilities.isWebGL2 && renderer.extensions.has('EXT_color_buffer_float');
}

// One 1-pixel render per pick instead of a ray cast through millions of triangles.
export class GpuPicker {
  private readonly target = new THREE.WebGLRenderTarget(1, 1, { type: THREE.FloatType, format: THREE.RGBAFormat });
  private readonly pixel = new Float32Array(4);

  constructor(
    private readonly renderer: THREE.WebGLRenderer,
    private readonly scene: THREE.Scene,
    private readonly camera: THREE.PerspectiveCamera,
    private readonly hidden: THREE.Object3D,
  ) {}

  pick(clientX: number, clientY: number): Point3 | null {
    const { renderer, scene, camera } = this;
    const rect = renderer.domElement.getBoundingClientRect();
    const ratio = renderer.getPixelRatio();
    const x = Math.floor((clientX - rect.left) * ratio);
    const y = Math.floor((clientY - rect.top) * ratio);
    const clear = renderer.getClearColor(new THREE.Color());
    const clearAlpha = renderer.getClearAlpha();
    const background = scene.background;
    camera.setViewOffset(Math.round(rect.width * ratio), Math.round(rect.height * ratio), x, y, 1, 1);
    scene.overrideMaterial = WORLD_POSITION;
    scene.background = null;
    this.hidden.visible = false;
    renderer.setClearColor(0x000000, 0);
    renderer.setRenderTarget(this.target);
    try {
      renderer.clear();
      renderer.render(scene, camera);
      renderer.readRenderTargetPixels(this.target, 0, 0, 1, 1, this.pixel);
    } finally {
      renderer.setRenderTarget(null);
      renderer.setClearColor(clear, clearAlpha);
      scene.overrideMaterial = null;
      scene.background = background;
      this.hidden.visible = true;
      camera.clearViewOffset();
      renderer.render(scene, camera);
    }
    const [r, g, b, a] = this.pixel;
    return a! > 0.5 ? [r!, g!, b!] : null;
  }

  dispose(): void {
    this.target.dispose();
  }
}

// A press counts as a pick when it moved at most 4 pixels and lasted at most 600 ms.
export function isClick(down: { x: number; y: number; at: number }, up: { x: number; y: number; at: number }): boolean {
  return Math.hypot(up.x - down.x, up.y - down.y) <= 4 && up.at - down.at <= 600;
}
