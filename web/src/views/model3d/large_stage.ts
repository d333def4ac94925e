import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import type { ActiveViewer } from '../../capture/active_viewer';
import { invalidModel } from '../../workers/model_failure';
import { GpuPicker, gpuPickingAvailable, isClick } from './gpu_picker';
import type { LoadedModel } from './large_model_load';
import { dropArraysAfterUpload } from './large_geometry';
import { MeasureMarkers } from './measure_markers';
import type { Point3 } from './measure_text';
import { backgroundHex, loadEnvironment } from './model_environment';
import { actOnCamera, captureRendered, createRenderer, disposeObject, fitCamera, releaseRenderer, sizeToContainer, type CameraAct } from './three_stage';

// The large road's scene: a plain renderer, lights that turn with the view, GPU picking.
export class LargeStage {
  readonly renderer: THREE.WebGLRenderer;
  readonly scene = new THREE.Scene();
  readonly camera = new THREE.PerspectiveCamera(45, 1, 0.1, 1000);
  private readonly controls: OrbitControls;
  private readonly resize: ResizeObserver;
  private environment: THREE.CubeTexture | null = null;
  private model: LoadedModel | null = null;
  private markers: MeasureMarkers | null = null;
  private picker: GpuPicker | null = null;
  private box = new THREE.Box3();
  private sphere = new THREE.Sphere();
  private stopPicking: (() => void) | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly zUp: boolean,
  ) {
    this.renderer = createRenderer(container);
    this.setBackground();
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x8a8a84, 1.6));
    const light = new THREE.DirectionalLight(0xffffff, 1.4);
    light.position.set(0.3, 0.4, 1);
    this.camera.add(light);
    this.scene.add(this.camera);
    this.camera.up.set(0, zUp ? 0 : 1, zUp ? 1 : 0);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', () => this.render());
    this.resize = new ResizeObserver(() => this.fitCanvas());
    this.resize.observe(container);
    this.fitCanvas();
  }

  setBackground(): void {
    this.renderer.setClearColor(backgroundHex(), 1);
    this.render();
  }

  useEnvironment(): void {
    this.environment = loadEnvironment(this.scene);
  }

  render(): void {
    this.renderer.render(this.scene, this.camera);
  }

  private fitCanvas(): void {
    sizeToContainer(this.renderer, this.camera, this.container);
    this.render();
  }

  // Adds the model, drops its CPU arrays after the first frame and frames it. Answers the
  // count of arrays still held after that frame.
  show(model: LoadedModel): number {
    this.model = model;
    this.scene.add(model.root);
    model.root.updateMatrixWorld(true);
    this.box = new THREE.Box3().setFromObject(model.root);
    if (this.box.isEmpty()) throw invalidModel();
    this.box.getBoundingSphere(this.sphere);
    const held = dropArraysAfterUpload(model.root);
    this.fit();
    this.markers = new MeasureMarkers(this.sphere.radius * 2 * 0.006);
    this.scene.add(this.markers.group);
    if (gpuPickingAvailable(this.renderer)) this.picker = new GpuPicker(this.renderer, this.scene, this.camera, this.markers.group);
    return held();
  }

  fit(): void {
    fitCamera(this.camera, this.controls.target, this.sphere, this.zUp);
    this.controls.update();
    this.render();
  }

  get size(): Point3 {
    const size = this.box.getSize(new THREE.Vector3());
    return [size.x, size.y, size.z];
  }

  get pickingAvailable(): boolean {
    return this.picker !== null;
  }

  showPoints(points: readonly Point3[]): void {
    this.markers?.show(points);
    this.render();
  }

  // Calls back with each pick while on; answers the stop.
  pickOnClick(onHit: (point: Point3) => void): () => void {
    const canvas = this.renderer.domElement;
    let down: { x: number; y: number; at: number } | null = null;
    const press = (event: PointerEvent) => {
      down = event.button === 0 ? { x: event.clientX, y: event.clientY, at: performance.now() } : null;
    };
    const release = (event: PointerEvent) => {
      if (!down || event.button !== 0) return;
      const up = { x: event.clientX, y: event.clientY, at: performance.now() };
      const wasClick = isClick(down, up);
      down = null;
      if (!wasClick || !this.picker) return;
      const hit = this.picker.pick(event.clientX, event.clientY);
      if (hit) onHit(hit);
    };
    canvas.addEventListener('pointerdown', press);
    canvas.addEventListener('pointerup', release);
    this.stopPicking = () => {
      canvas.removeEventListener('pointerdown', press);
      canvas.removeEventListener('pointerup', release);
    };
    return this.stopPicking;
  }

  activeViewer(path: string, unit: string | null): ActiveViewer {
    return {
      path,
      capture: async () => captureRendered(this.renderer.domElement, () => this.render(), backgroundHex()),
      inspect: () => ({
        type: 'model3d',
        mode: 'large',
        unit,
        size: { x: this.size[0], y: this.size[1], z: this.size[2] },
        triangles: this.model?.triangles ?? 0,
        bounds: { min: this.box.min.toArray(), max: this.box.max.toArray() },
        camera: { eye: this.camera.position.toArray(), center: this.controls.target.toArray(), up: this.camera.up.toArray() },
      }),
      act: async (action: CameraAct) => {
        actOnCamera(action, this.camera, this.controls.target, () => this.fit());
        this.controls.update();
        this.render();
        return null;
      },
    };
  }

  dispose(): void {
    this.stopPicking?.();
    this.resize.disconnect();
    this.controls.dispose();
    this.picker?.dispose();
    this.markers?.dispose();
    if (this.model) disposeObject(this.model.root);
    this.environment?.dispose();
    releaseRenderer(this.renderer);
  }
}
