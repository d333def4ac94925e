import { useEffect } from 'react';
import type { Lookup } from '../../i18n/translate';
import { distanceLines, sizeLine, type Point3 } from './measure_text';

interface MeasurePanelProps {
  t: Lookup;
  size: Point3;
  unit: string | null;
  pickingAvailable: boolean;
  measuring: boolean;
  points: readonly Point3[];
  onMeasuring(on: boolean): void;
}

// The measure toggle (top left) and the readout (bottom left), on both roads.
export function MeasurePanel({ t, size, unit, pickingAvailable, measuring, points, onMeasuring }: MeasurePanelProps) {
  useEffect(() => {
    if (!measuring) return;
    const leave = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onMeasuring(false);
    };
    window.addEventListener('keydown', leave);
    return () => window.removeEventListener('keydown', leave);
  }, [measuring, onMeasuring]);

  let lines: string[];
  if (!measuring) lines = [sizeLine(t, size, unit)];
  else if (points.length < 2) lines = [t(points.length === 0 ? 'model3dPickFirst' : 'model3dPickSecond')];
  else lines = distanceLines(t, points[0]!, points[1]!, unit);
  if (!pickingAvailable) lines.push(t('model3dMeasureUnavailable'));
  if (!unit) lines.push(t('model3dNoUnit'));

  return (
    <>
      <button
        type="button"
        className="tiru-model3d-measure"
        aria-pressed={measuring}
        disabled={!pickingAvailable}
        title={pickingAvailable ? undefined : t('model3dMeasureUnavailable')}
        onClick={() => onMeasuring(!measuring)}
      >
        {t('model3dMeasure')}
      </button>
      <div className="tiru-model3d-readout" data-model3d-readout="">
        {lines.map((line) => (
          <div key={line}>{line}</div>
        ))}
      </div>
    </>
  );
}
