// dxf-viewer draws the whole scene on every Render call, and its Load alone calls it several
// times in one task; the GPU runs each of those draws although only the last reaches the screen,
// which for a large drawing on a software GPU costs seconds per draw. Here the calls wait for
// the next animation frame and draw once there.
import { DxfViewer } from 'dxf-viewer';

export class FrameDxfViewer extends DxfViewer {
  // set from within the base constructor's first Render: a field initialiser would reset it
  private declare frame: number | undefined;

  override Render(): void {
    if (this.frame !== undefined) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = undefined;
      if (this.HasRenderer()) super.Render();
    });
  }

  /** Draws at once, for reading the canvas in the same task. */
  RenderNow(): void {
    if (this.frame !== undefined) cancelAnimationFrame(this.frame);
    this.frame = undefined;
    super.Render();
  }
}
