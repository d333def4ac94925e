import * as THREE from 'three';
import type { RhinoPart } from '../../workers/rhino/rhino_parts';

const DARK_LIMIT = 40;
const DARK_SHOWN_AS: [number, number, number] = [0xd6, 0xd6, 0xd2];
const EDGE_COLOUR = '#5F6368';

// Meshes on black layers would vanish against their own edges: dark colours show light grey.
export function meshColour(color: [number, number, number]): [number, number, number] {
  const luminance = 0.2126 * color[0] + 0.7152 * color[1] + 0.0722 * color[2];
  return luminance < DARK_LIMIT ? DARK_SHOWN_AS : color;
}

const linear = ([r, g, b]: [number, number, number]) => new THREE.Color().setRGB(r / 255, g / 255, b / 255, THREE.SRGBColorSpace);

// The worker's parts as three.js objects: shaded meshes with an edge overlay, line segments, points.
export function rhinoObjects(parts: RhinoPart[]): THREE.Object3D[] {
  return parts.flatMap((part): THREE.Object3D[] => {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(part.position, 3));
    if (part.kind === 'lines') return [new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: linear(part.color) }))];
    if (part.kind === 'points') return [new THREE.Points(geometry, new THREE.PointsMaterial({ color: linear(part.color), size: 4, sizeAttenuation: false }))];
    geometry.setIndex(new THREE.BufferAttribute(part.index!, 1));
    if (part.normal) geometry.setAttribute('normal', new THREE.BufferAttribute(part.normal, 3));
    else geometry.computeVertexNormals();
    const material = new THREE.MeshStandardMaterial({
      color: linear(meshColour(part.color)),
      roughness: 0.85,
      metalness: 0,
      side: THREE.DoubleSide,
      polygonOffset: true,
      polygonOffsetFactor: 1,
      polygonOffsetUnits: 1,
    });
    const edges = new THREE.LineSegments(new THREE.EdgesGeometry(geometry, 30), new THREE.LineBasicMaterial({ color: EDGE_COLOUR, transparent: true, opacity: 0.5 }));
    return [new THREE.Mesh(geometry, material), edges];
  });
}
