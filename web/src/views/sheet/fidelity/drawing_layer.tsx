import { createElement, type CSSProperties } from 'react';
import { CHART_SIZE, chartShapes } from './chart_svg';
import type { ChartDrawing, Drawing, ShapeDrawing } from './fidelity_model';
import './drawing_layer.css';

// The table's padding: drawings are placed from the sheet's corner, inside it.
const TABLE_PADDING = 16;

export interface DrawingLayerProps {
  drawings: Drawing[];
  // Picture URLs by drawing id (object URLs of their bytes); a picture's own URL otherwise.
  pictureUrls?: Record<string, string>;
}

const placement = (drawing: Drawing): CSSProperties => ({
  left: drawing.x + TABLE_PADDING,
  top: drawing.y + TABLE_PADDING,
  width: drawing.width,
  height: drawing.height,
  zIndex: drawing.zIndex,
});

function ChartBox({ drawing }: { drawing: ChartDrawing }) {
  return (
    <div className="xlsx-drawing xlsx-drawing-chart" style={placement(drawing)} data-drawing-id={drawing.id} title={drawing.name}>
      <svg viewBox={`0 0 ${CHART_SIZE.width} ${CHART_SIZE.height}`} width={CHART_SIZE.width} height={CHART_SIZE.height} role="img" aria-label={drawing.chart.title}>
        {chartShapes(drawing.chart).map((shape, i) => createElement(shape.tag, { key: i, ...shape.attributes }, shape.text))}
      </svg>
    </div>
  );
}

function ShapeBox({ drawing }: { drawing: ShapeDrawing }) {
  const style: CSSProperties = {
    ...placement(drawing),
    background: drawing.fill,
    border: drawing.border ? `${drawing.borderWidth}px solid ${drawing.border}` : undefined,
    borderRadius: drawing.radius,
  };
  return (
    <div className="xlsx-drawing xlsx-drawing-shape" style={style} data-drawing-id={drawing.id}>
      {drawing.text}
    </div>
  );
}

// Laid over the sheet's table by the sheet view; it takes no pointer events.
export function DrawingLayer({ drawings, pictureUrls = {} }: DrawingLayerProps) {
  return (
    <div className="xlsx-drawing-layer" aria-hidden="true">
      {drawings.map((drawing) => {
        if (drawing.kind === 'chart') return <ChartBox key={drawing.id} drawing={drawing} />;
        if (drawing.kind === 'shape') return <ShapeBox key={drawing.id} drawing={drawing} />;
        const url = pictureUrls[drawing.id] ?? drawing.url;
        return url ? (
          <img key={drawing.id} className="xlsx-drawing xlsx-drawing-image" style={placement(drawing)} src={url} alt={drawing.name} data-drawing-id={drawing.id} />
        ) : null;
      })}
    </div>
  );
}
