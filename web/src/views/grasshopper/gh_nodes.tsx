import type { GhNode } from './gh_graph';

const Tooltip = ({ node }: { node: GhNode }) => <title>{node.description ? `${node.name}\n${node.description}` : node.name}</title>;

function TextLines({ node, size }: { node: GhNode; size: number }) {
  const [x, y, , h] = node.rect;
  const lines = node.label.split('\n').slice(0, Math.max(1, Math.floor(h / 11)));
  return (
    <>
      {lines.map((line, i) => (
        <text key={i} x={x + 3} y={y + 10 + i * 11} fontSize={size}>
          {line}
        </text>
      ))}
    </>
  );
}

function Component({ node }: { node: GhNode }) {
  const [x, y, w, h] = node.rect;
  const inputsRight = Math.max(x, ...node.inputs.map((input) => (input.rect ? input.rect[0] + input.rect[2] : x)));
  const outputsLeft = Math.min(x + w, ...node.outputs.map((output) => output.rect?.[0] ?? x + w));
  const band = Math.max(0, outputsLeft - inputsRight);
  const centre = inputsRight + band / 2;
  const turned = band < 6 * node.label.length && h > 0.6 * w;
  return (
    <>
      <rect x={x} y={y} width={w} height={h} rx={4} fill={node.hidden ? '#aeaeae' : '#cbcbcb'} stroke="#3c3c3c" strokeWidth={1.2} />
      <rect x={inputsRight} y={y} width={band} height={h} fill="#5b5b5b" />
      <text x={centre} y={y + h / 2} fontSize={9} fill="#fff" textAnchor="middle" dominantBaseline="central" transform={turned ? `rotate(-90 ${centre} ${y + h / 2})` : undefined}>
        {node.label}
      </text>
      {[...node.inputs, ...node.outputs].map((param) =>
        param.rect ? (
          <text key={param.id} x={param.rect[0] + param.rect[2] / 2} y={param.rect[1] + param.rect[3] / 2} fontSize={8} textAnchor="middle" dominantBaseline="central">
            {param.nick}
          </text>
        ) : null,
      )}
    </>
  );
}

// One node of the canvas, drawn by its kind.
export function GhNodeShape({ node }: { node: GhNode }) {
  const [x, y, w, h] = node.rect;
  let shape;
  switch (node.kind) {
    case 'group':
      shape = (
        <>
          <rect x={x} y={y} width={w} height={h} rx={6} fill={node.color ?? 'rgba(170,170,170,.3)'} stroke="rgba(0,0,0,.25)" />
          <text x={x + 6} y={y + 12} fontSize={10}>
            {node.label}
          </text>
        </>
      );
      break;
    case 'panel':
      shape = (
        <>
          <rect x={x} y={y} width={w} height={h} fill={node.color ?? 'rgb(255,250,90)'} stroke="#555" />
          <TextLines node={node} size={9} />
        </>
      );
      break;
    case 'scribble':
      shape = <TextLines node={node} size={14} />;
      break;
    case 'slider':
      shape = (
        <>
          <rect x={x} y={y} width={w} height={h} rx={3} fill="#f4f4f4" stroke="#444" />
          <line x1={x + 8} x2={x + w - 8} y1={y + h / 2} y2={y + h / 2} stroke="#999" />
          <text x={x + w - 6} y={y + h / 2} fontSize={10} textAnchor="end" dominantBaseline="central">
            {node.label}
          </text>
        </>
      );
      break;
    case 'component':
      shape = <Component node={node} />;
      break;
    default:
      shape = (
        <>
          <rect x={x} y={y} width={w} height={h} rx={4} fill={node.hidden ? '#aeaeae' : '#cbcbcb'} stroke="#3c3c3c" strokeWidth={1.2} />
          <text x={x + w / 2} y={y + h / 2} fontSize={10} textAnchor="middle" dominantBaseline="central">
            {node.label}
          </text>
        </>
      );
  }
  return (
    <g data-gh-kind={node.kind}>
      <Tooltip node={node} />
      {shape}
    </g>
  );
}
