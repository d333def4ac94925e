import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import type { ActiveViewer } from '../../capture/active_viewer';
import { actOnCamera, captureRendered, createRenderer, disposeObject, releaseRenderer, sizeToContainer, type CameraAct } from './three_stage';

// The container's colour, which shows through the transparent canvas.
export const DESIGN_BACKGROUND = '#f3f2ee';

export interface DesignStageLook {
  fov: number;
  directionalIntensity: number;
  // Where the fitted camera stands, seen from the model's centre.
  fitDirection: THREE.Vector3;
  // Distance margin of the fit.
  fitMargin: number;
}

// The scene of the read-only design-file previews (z-up files turned to y-up): a transparent
// tone-mapped renderer over the page's background, sky and sun lights, orbit controls.
export class DesignStage {
  readonly renderer: THREE.WebGLRenderer;
  readonly scene = new THREE.Scene();
  readonly camera: THREE.PerspectiveCamera;
  // Everything shown, turned from z-up to y-up.
  readonly model = new THREE.Group();
  readonly controls: OrbitControls;
  private readonly resize: ResizeObserver;
  private box = new THREE.Box3();

  constructor(
    private readonly container: HTMLElement,
    private readonly look: DesignStageLook,
  ) {
    this.renderer = createRenderer(container, { transparent: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    this.renderer.outputColorSpace = THREE.SRGBColorSpace;
    this.renderer.toneMapping = THREE.ACESFilmicToneMapping;
    this.renderer.setClearColor(0x000000, 0);
    this.camera = new THREE.PerspectiveCamera(look.fov, 1, 0.01, 10_000);
    this.scene.add(new THREE.HemisphereLight(0xffffff, new THREE.Color('#B0B5BF'), 2.2));
    const sun = new THREE.DirectionalLight(0xffffff, look.directionalIntensity);
    sun.position.set(1, 2, 3);
    this.scene.add(sun);
    this.model.rotation.x = -Math.PI / 2;
    this.scene.add(this.model);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.screenSpacePanning = true;
    this.controls.addEventListener('change', () => this.render());
    this.resize = new ResizeObserver(() => this.fitCanvas());
    this.resize.observe(container);
    this.fitCanvas();
  }

  render(): void {
    this.renderer.render(this.scene, this.camera);
  }

  private fitCanvas(): void {
    sizeToContainer(this.renderer, this.camera, this.container);
    this.render();
  }

  // Measures what was added to the model; false when there is nothing finite to show.
  measure(): boolean {
    this.model.updateMatrixWorld(true);
    this.box = new THREE.Box3().setFromObject(this.model);
    const size = this.box.getSize(new THREE.Vector3());
    return !this.box.isEmpty() && [size.x, size.y, size.z].every(Number.isFinite);
  }

  // Extents in the file's own axes (x, y, z with z up).
  get fileExtents(): [number, number, number] {
    const size = this.box.getSize(new THREE.Vector3());
    return [size.x, size.z, size.y];
  }

  fit(): void {
    const centre = this.box.getCenter(new THREE.Vector3());
    const radius = Math.max(this.box.getSize(new THREE.Vector3()).length() / 2, 1e-6);
    const half = Math.atan(Math.tan(THREE.MathUtils.degToRad(this.look.fov / 2)) * Math.min(1, this.camera.aspect));
    const distance = (radius / Math.sin(half)) * this.look.fitMargin;
    this.camera.position.copy(centre).addScaledVector(this.look.fitDirection.clone().normalize(), distance);
    this.camera.near = Math.max(radius / 10_000, 0.0001);
    this.camera.far = distance + 100 * radius;
    this.camera.updateProjectionMatrix();
    this.controls.target.copy(centre);
    this.controls.minDistance = radius / 1000;
    this.controls.maxDistance = 20 * distance;
    this.controls.update();
    this.render();
  }

  cameraState() {
    return { position: this.camera.position.toArray(), target: this.controls.target.toArray() };
  }

  activeViewer(path: string, inspect: () => Record<string, unknown>): ActiveViewer {
    return {
      path,
      capture: async () => captureRendered(this.renderer.domElement, () => this.render(), DESIGN_BACKGROUND),
      inspect: () => ({ ...inspect(), dimensions: this.fileExtents, camera: this.cameraState() }),
      act: async (action: CameraAct) => {
        this.camera.updateMatrix();
        actOnCamera(action, this.camera, this.controls.target, () => this.fit());
        // The controls keep the distance within their limits.
        this.controls.update();
        this.render();
        return null;
      },
    };
  }

  dispose(): void {
    this.resize.disconnect();
    this.controls.dispose();
    disposeObject(this.model);
    releaseRenderer(this.renderer);
  }
}
