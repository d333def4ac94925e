import type { Box, ScreenMap } from './cad_edit_rules';

export interface OverlayMark {
  box: Box;
  kind: 'match' | 'edited' | 'hovered' | 'selected';
}

const LOOKS = {
  match: { stroke: '#ca8a04', fill: 'rgba(250,204,21,.18)' },
  edited: { stroke: '#ea580c', fill: 'rgba(234,88,12,.15)' },
  hovered: { stroke: '#3b82f6', fill: 'none', dash: '5 3' },
  selected: { stroke: '#2563eb', fill: 'rgba(37,99,235,.12)' },
} as const;

const GROW = 3;
const OFF_CANVAS = 20;

// Boxes over the canvas: search matches, edited, hovered and selected texts.
export function CadEditOverlay({ marks, map, width, height }: { marks: OverlayMark[]; map: ScreenMap; width: number; height: number }) {
  return (
    <svg className="tiru-cad-overlay" width={width} height={height}>
      {marks.map(({ box, kind }, index) => {
        const [x0, y0] = map.toScreen(box[0], box[3]);
        const [x1, y1] = map.toScreen(box[2], box[1]);
        if (x1 < -OFF_CANVAS || y1 < -OFF_CANVAS || x0 > width + OFF_CANVAS || y0 > height + OFF_CANVAS) return null;
        const look = LOOKS[kind];
        return (
          <rect
            key={`${kind}-${index}`}
            x={x0 - GROW}
            y={y0 - GROW}
            width={Math.max(2, x1 - x0 + 2 * GROW)}
            height={Math.max(2, y1 - y0 + 2 * GROW)}
            rx={3}
            strokeWidth={2}
            stroke={look.stroke}
            fill={look.fill}
            strokeDasharray={'dash' in look ? look.dash : undefined}
          />
        );
      })}
    </svg>
  );
}
