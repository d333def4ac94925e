// How the video sits on its stage at a zoom and a quarter-turn.
import type { CSSProperties } from 'react';

export type Rotation = 0 | 90 | 180 | 270;

export const nextRotation = (rotation: Rotation): Rotation => ((rotation + 90) % 360) as Rotation;

// Room left around a turned picture.
const TURNED_MARGIN_PX = 48;

export interface StageSize {
  width: number;
  height: number;
}

export function videoBoxStyle(zoom: number, rotation: Rotation, stage: StageSize): CSSProperties {
  if (rotation !== 0) {
    const across = Math.max(0, stage.width - TURNED_MARGIN_PX);
    const down = Math.max(0, stage.height - TURNED_MARGIN_PX);
    const sideways = rotation === 90 || rotation === 270;
    return {
      maxWidth: `${sideways ? down : across}px`,
      maxHeight: `${sideways ? across : down}px`,
      transform: `rotate(${rotation}deg) scale(${zoom})`,
    };
  }
  if (zoom === 1) return { maxWidth: '100%', maxHeight: '100%' };
  return { width: `${zoom * 100}%`, height: 'auto' };
}
