import { Direction, EmbeddedViewer, EnvironmentSettings, IntersectionMode, RGBAColor } from 'online-3d-viewer';
import * as THREE from 'three';
import type { ActiveViewer } from '../../capture/active_viewer';
import { MeasureMarkers } from './measure_markers';
import type { Point3 } from './measure_text';
import { backgroundHex, ENVIRONMENT_IMAGES, ENVIRONMENT_INTENSITY, modelBackground } from './model_environment';
import { failImportOnThrow } from './import_failure_guard';
import { captureRendered, zoomFactorOf, type CameraAct } from './three_stage';

interface ClassicCallbacks {
  onLoaded(): void;
  onFailed(): void;
}

// The model viewer library in our container: it imports, lights and navigates the model.
export class ClassicStage {
  private readonly embedded: EmbeddedViewer;
  private readonly resize: ResizeObserver;
  private markers: MeasureMarkers | null = null;
  private onPick: ((point: Point3) => void) | null = null;

  constructor(
    private readonly container: HTMLElement,
    callbacks: ClassicCallbacks,
  ) {
    const [r, g, b] = modelBackground();
    this.embedded = new EmbeddedViewer(container, {
      backgroundColor: new RGBAColor(r, g, b, 255),
      environmentSettings: new EnvironmentSettings(ENVIRONMENT_IMAGES, false),
      onModelLoaded: () => callbacks.onLoaded(),
      onModelLoadFailed: () => callbacks.onFailed(),
    });
    failImportOnThrow(this.embedded.modelLoader.GetImporter());
    this.viewer.scene.environmentIntensity = ENVIRONMENT_INTENSITY;
    this.viewer.SetMouseClickHandler((button: number, coords: { x: number; y: number }) => {
      if (button !== 1 || !this.onPick) return;
      const hit = this.viewer.GetMeshIntersectionUnderMouse(IntersectionMode.MeshOnly, coords);
      if (hit) this.onPick([hit.point.x, hit.point.y, hit.point.z]);
    });
    this.resize = new ResizeObserver(() => this.embedded.Resize());
    this.resize.observe(container);
  }

  private get viewer() {
    return this.embedded.GetViewer();
  }

  load(files: File[]): void {
    this.embedded.LoadModelFromFileList(files);
  }

  setBackground(): void {
    const [r, g, b] = modelBackground();
    this.viewer.SetBackgroundColor(new RGBAColor(r, g, b, 255));
  }

  // STEP models stand on z.
  useZUp(): void {
    this.viewer.SetUpVector(Direction.Z, false);
    this.fit();
  }

  private fit(): void {
    const sphere = this.viewer.GetBoundingSphere(() => true);
    if (sphere) this.viewer.FitSphereToWindow(sphere, false);
  }

  private get box(): THREE.Box3 {
    return this.viewer.GetBoundingBox(() => true) ?? new THREE.Box3();
  }

  get size(): Point3 {
    const size = this.box.getSize(new THREE.Vector3());
    return [size.x, size.y, size.z];
  }

  // Calls back with each mesh hit under a left click while set.
  pickOnClick(onHit: ((point: Point3) => void) | null): void {
    this.onPick = onHit;
  }

  showPoints(points: readonly Point3[]): void {
    if (!this.markers) {
      const diagonal = this.box.getSize(new THREE.Vector3()).length();
      this.markers = new MeasureMarkers(diagonal * 0.006);
      this.viewer.AddExtraObject(this.markers.group);
    }
    this.markers.show(points);
    this.viewer.Render();
  }

  activeViewer(path: string, unit: string | null): ActiveViewer {
    const viewer = this.viewer;
    return {
      path,
      capture: async () => captureRendered(viewer.GetCanvas(), () => viewer.Render(), backgroundHex()),
      inspect: () => {
        const model = this.embedded.GetModel();
        const camera = viewer.GetCamera();
        const box = this.box;
        return {
          type: 'model3d',
          unit,
          size: { x: this.size[0], y: this.size[1], z: this.size[2] },
          meshes: model?.MeshInstanceCount() ?? 0,
          vertices: model?.VertexCount() ?? 0,
          triangles: model?.TriangleCount() ?? 0,
          materials: model?.MaterialCount() ?? 0,
          bounds: { min: box.min.toArray(), max: box.max.toArray() },
          camera: { eye: coords(camera.eye), center: coords(camera.center), up: coords(camera.up), fov: camera.fov },
        };
      },
      act: async (action: CameraAct) => {
        const navigation = viewer.navigation;
        const x = typeof action.x === 'number' ? action.x : 0;
        const y = typeof action.y === 'number' ? action.y : 0;
        if (action.action === 'fit') this.fit();
        else if (action.action === 'orbit') navigation.Orbit(THREE.MathUtils.radToDeg(x), THREE.MathUtils.radToDeg(y));
        else if (action.action === 'pan') navigation.Pan(x, y);
        else if (action.action === 'zoom') navigation.Zoom(1 - 1 / zoomFactorOf(action));
        else throw new Error('3D models support fit, orbit, pan and zoom');
        viewer.Render();
        return null;
      },
    };
  }

  dispose(): void {
    this.resize.disconnect();
    this.markers?.dispose();
    const renderer = this.viewer.renderer as THREE.WebGLRenderer;
    this.embedded.Destroy();
    renderer.forceContextLoss();
    this.container.replaceChildren();
  }
}

const coords = (c: { x: number; y: number; z: number }) => [c.x, c.y, c.z];
