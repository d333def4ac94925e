// A text written onto the picture, and where its lines go.

export const LABEL_COLOURS = ['#e5484d', '#f5c518', '#ffffff', '#111111', '#2f6feb'] as const;
export type LabelColour = (typeof LABEL_COLOURS)[number];
export type LabelSize = 's' | 'm' | 'l';

export interface TextLabel {
  // Fractions 0 to 1 of the picture.
  x: number;
  y: number;
  text: string;
  colour: LabelColour;
  size: LabelSize;
}

const SIZE_FRACTION: Record<LabelSize, number> = { s: 0.03, m: 0.05, l: 0.08 };

export const LABEL_FONT_FACES = '-apple-system, "PingFang SC", "Microsoft YaHei", "Segoe UI", "Noto Sans CJK SC", sans-serif';

export function labelFontSize(width: number, height: number, size: LabelSize): number {
  return Math.max(12, Math.round(Math.min(width, height) * SIZE_FRACTION[size]));
}

export interface LabelLine {
  text: string;
  x: number;
  y: number;
}

export interface LabelLayout {
  font: string;
  fontSize: number;
  lines: LabelLine[];
  strokeWidth: number;
  // A dark edge around light colours, a light one around the others.
  strokeColour: string;
  fillColour: LabelColour;
}

export function layoutLabel(label: TextLabel, width: number, height: number): LabelLayout {
  const fontSize = labelFontSize(width, height, label.size);
  const lightText = label.colour === '#ffffff' || label.colour === '#f5c518';
  return {
    font: `600 ${fontSize}px ${LABEL_FONT_FACES}`,
    fontSize,
    lines: label.text.split('\n').map((text, index) => ({
      text,
      x: label.x * width,
      y: label.y * height + index * fontSize * 1.25,
    })),
    strokeWidth: Math.max(2, fontSize / 8),
    strokeColour: lightText ? 'rgba(0,0,0,.75)' : 'rgba(255,255,255,.85)',
    fillColour: label.colour,
  };
}
