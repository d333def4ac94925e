// The page's font-face facility, behind a seam so the loaders can be tested without a browser.

export interface FaceDescriptors {
  weight: string;
  style: string;
}

export interface FontFaces {
  // Resolves once the face has loaded and joined the document's fonts; the answer removes it again.
  add(family: string, data: ArrayBuffer | Uint8Array, descriptors: FaceDescriptors): Promise<() => void>;
}

// Null when the web view has no FontFace.
export function documentFontFaces(document: Document | undefined = globalThis.document): FontFaces | null {
  const FaceClass = document?.defaultView?.FontFace;
  if (!document?.fonts || typeof FaceClass !== 'function') return null;
  return {
    async add(family, data, descriptors) {
      const face = new FaceClass(family, data as BufferSource, { ...descriptors, display: 'block' });
      await face.load();
      document.fonts.add(face);
      return () => void document.fonts.delete(face);
    },
  };
}
