// Object URLs for the sheet view's pictures, all released together when the view starts over.
import type { WorkbookFidelity } from './fidelity/fidelity_model';
import type { CellImage } from './wps_cell_images';

export interface ShownPicture {
  id: string;
  name: string;
  url: string;
}

export class PictureUrls {
  private readonly urls: string[] = [];

  of(image: CellImage): string {
    const url = URL.createObjectURL(new Blob([image.bytes as BlobPart], { type: image.mime }));
    this.urls.push(url);
    return url;
  }

  // A picture's own URL (its office URL) when its bytes were not read.
  private fidelityUrl(picture: { bytes: Uint8Array; mime: string; url: string }): string {
    return picture.bytes.byteLength > 0 ? this.of(picture) : picture.url;
  }

  // Picture URLs by drawing id, per sheet, and the pictures no sheet places.
  forFidelity(fidelity: WorkbookFidelity): { drawings: Record<string, string>; unplaced: ShownPicture[] } {
    const drawings: Record<string, string> = {};
    for (const sheet of Object.values(fidelity.sheets)) {
      for (const drawing of sheet.drawings) if (drawing.kind === 'image') drawings[drawing.id] = this.fidelityUrl(drawing);
    }
    const unplaced = fidelity.unplacedImages.map((image) => ({ id: image.id, name: image.name, url: this.fidelityUrl(image) }));
    return { drawings, unplaced };
  }

  releaseAll(): void {
    for (const url of this.urls.splice(0)) URL.revokeObjectURL(url);
  }
}
