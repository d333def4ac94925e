// One dxf-viewer instance in the view's container: loading with the CAD font and a fresh
// geometry worker each time, the camera against the top bar's zoom, layers, and what page
// capture and agent control ask of it.
import { Color } from 'three';
import type { LayerInfo } from 'dxf-viewer';
import type { ActiveViewer } from '../../capture/active_viewer';
import { startCadRenderWorker } from '../../workers/cad/cad_workers';
import { FrameDxfViewer } from './cad_frame_viewer';
import { screenMap, type ScreenMap } from './cad_edit_rules';
import { syncZoom, widthForZoom } from './cad_zoom';

export const CAD_FONT_PATH = '/cad/NotoSansSC-Regular.ttf';

export interface DrawingRect {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export interface CadStageEvents {
  onZoom(zoom: number): void;
  onMessage(): void;
  onViewChanged(): void;
}

const MIN_ACT_FACTOR = 0.1;
const MAX_ACT_FACTOR = 10;

export class CadStage {
  readonly viewer: FrameDxfViewer;
  baseWidth = 0;
  shownZoom = 1;
  private settingCamera = false;
  private workers = new Set<Worker>();

  constructor(
    container: HTMLElement,
    encoding: string,
    private readonly events: CadStageEvents,
  ) {
    this.viewer = new FrameDxfViewer(container, {
      autoResize: true,
      antialias: true,
      colorCorrection: true,
      clearColor: new Color('#fff'),
      fileEncoding: encoding,
    });
    this.viewer.Subscribe('message', () => this.events.onMessage());
    this.viewer.Subscribe('viewChanged', () => {
      this.reportZoom();
      this.events.onViewChanged();
    });
  }

  get hasRenderer(): boolean {
    return this.viewer.HasRenderer();
  }

  async load(url: string): Promise<void> {
    await this.viewer.Load({
      url,
      fonts: [new URL(CAD_FONT_PATH, location.href).href],
      workerFactory: () => this.trackedWorker(),
    });
  }

  /** After the first load: the drawing is there and fitted; that width is zoom 1. */
  settle(): void {
    const canvas = this.viewer.GetCanvas();
    const bounds = this.viewer.GetBounds();
    const finite = bounds && [bounds.minX, bounds.minY, bounds.maxX, bounds.maxY].every(Number.isFinite);
    if (canvas.width < 1 || canvas.height < 1 || !finite) throw new Error('cadEmpty');
    this.baseWidth = this.visibleWidth();
  }

  layers(): LayerInfo[] {
    return [...this.viewer.GetLayers()];
  }

  showLayer(name: string, show: boolean): void {
    this.viewer.ShowLayer(name, show);
  }

  fit(): void {
    const b = this.viewer.GetBounds();
    const o = this.viewer.GetOrigin();
    if (!b) return;
    this.withoutSync(() => this.viewer.FitView(b.minX - o.x, b.maxX - o.x, b.minY - o.y, b.maxY - o.y, 0.1));
    this.baseWidth = this.visibleWidth();
    this.shownZoom = 1;
  }

  /** The top bar changed the zoom. */
  setZoom(zoom: number): void {
    if (!this.baseWidth || Math.abs(zoom - this.shownZoom) < 1e-9) return;
    this.shownZoom = zoom;
    this.setView(this.centre(), widthForZoom(this.baseWidth, zoom));
  }

  /** Loads another DXF of the same drawing keeping the camera where it was. */
  async reload(url: string, hidden: ReadonlySet<string>): Promise<void> {
    const centre = this.centre();
    const width = this.visibleWidth();
    await this.load(url);
    if (!this.hasRenderer) return;
    for (const name of hidden) this.viewer.ShowLayer(name, false);
    this.setView(centre, width);
  }

  /** The visible rectangle in drawing coordinates. */
  visibleRect(): DrawingRect {
    const cam = this.viewer.GetCamera();
    const { x, y } = this.centre();
    const halfW = (cam.right - cam.left) / cam.zoom / 2;
    const halfH = (cam.top - cam.bottom) / cam.zoom / 2;
    return { minX: x - halfW, maxX: x + halfW, minY: y - halfH, maxY: y + halfH };
  }

  /** The visible centre in drawing coordinates. */
  centre(): { x: number; y: number } {
    const cam = this.viewer.GetCamera();
    const o = this.viewer.GetOrigin() ?? { x: 0, y: 0 };
    return {
      x: cam.position.x + (cam.left + cam.right) / (2 * cam.zoom) + o.x,
      y: cam.position.y + (cam.top + cam.bottom) / (2 * cam.zoom) + o.y,
    };
  }

  /** Screen ↔ drawing for the canvas as it is now. */
  screenMap(): ScreenMap {
    const canvas = this.viewer.GetCanvas();
    return screenMap(this.viewer.GetCamera(), this.viewer.GetOrigin() ?? { x: 0, y: 0 }, canvas.clientWidth, canvas.clientHeight);
  }

  visibleWidth(): number {
    const cam = this.viewer.GetCamera();
    return (cam.right - cam.left) / cam.zoom;
  }

  /** Centre in drawing coordinates. */
  setView(centre: { x: number; y: number }, width: number): void {
    const o = this.viewer.GetOrigin() ?? { x: 0, y: 0 };
    this.withoutSync(() => this.viewer.SetView({ x: centre.x - o.x, y: centre.y - o.y } as never, width));
  }

  activeViewer(path: string): ActiveViewer {
    return {
      path,
      inspect: () => {
        const { x, y } = this.centre();
        return { type: 'cad', bounds: this.viewer.GetBounds(), layers: this.layers(), camera: { x, y, width: this.visibleWidth() } };
      },
      capture: async () => this.capture(),
      act: async (action) => this.act(action),
    };
  }

  destroy(): void {
    for (const worker of this.workers) worker.terminate();
    this.workers.clear();
    this.viewer.Destroy();
  }

  private capture(): string {
    this.viewer.RenderNow();
    const source = this.viewer.GetCanvas();
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const context = copy.getContext('2d')!;
    context.fillStyle = '#fff';
    context.fillRect(0, 0, copy.width, copy.height);
    context.drawImage(source, 0, 0);
    return copy.toDataURL('image/png');
  }

  private act(action: { action: string; [field: string]: unknown }): unknown {
    if (action.action === 'fit') {
      this.fit();
      this.events.onZoom(1);
      return { ok: true };
    }
    if (action.action === 'pan') {
      const { x, y } = this.centre();
      this.setView({ x: x + (Number(action.x) || 0), y: y + (Number(action.y) || 0) }, this.visibleWidth());
      return { ok: true };
    }
    if (action.action === 'zoom') {
      const factor = Number(action.factor);
      if (!(factor >= MIN_ACT_FACTOR && factor <= MAX_ACT_FACTOR)) throw new Error('Zoom factor must be 0.1–10');
      const width = Math.min(this.baseWidth / 0.3, Math.max(this.baseWidth / 100, this.visibleWidth() / factor));
      this.setView(this.centre(), width);
      this.reportZoom();
      return { ok: true };
    }
    throw new Error('2D CAD supports fit, pan and zoom');
  }

  private trackedWorker(): Worker {
    const worker = startCadRenderWorker();
    this.workers.add(worker);
    // the viewer ends its worker after the load; forget it then
    const terminate = worker.terminate.bind(worker);
    worker.terminate = () => {
      this.workers.delete(worker);
      terminate();
    };
    return worker;
  }

  private withoutSync(change: () => void): void {
    this.settingCamera = true;
    try {
      change();
    } finally {
      this.settingCamera = false;
    }
  }

  /** Reports the camera's zoom to the top bar, snapping back into 0.3–100. */
  reportZoom(): void {
    if (this.settingCamera || !this.baseWidth) return;
    const canvas = this.viewer.GetCanvas();
    if (!canvas?.isConnected || !canvas.width || !canvas.height) return;
    const cam = this.viewer.GetCamera();
    const { report, snapWidth } = syncZoom(this.baseWidth, cam, this.shownZoom);
    if (report !== null) {
      this.shownZoom = report;
      this.events.onZoom(report);
    }
    if (snapWidth !== null) this.setView(this.centre(), snapWidth);
  }
}
