interface CadLayersPanelProps {
  layers: { name: string; displayName: string }[];
  hidden: ReadonlySet<string>;
  onToggle(name: string, show: boolean): void;
}

// One check box per layer, checked while the layer shows.
export function CadLayersPanel({ layers, hidden, onToggle }: CadLayersPanelProps) {
  return (
    <div className="tiru-cad-panel tiru-cad-layers">
      {layers.map((layer) => (
        <label key={layer.name}>
          <input type="checkbox" checked={!hidden.has(layer.name)} onChange={(event) => onToggle(layer.name, event.target.checked)} />
          {layer.displayName || layer.name}
        </label>
      ))}
    </div>
  );
}
