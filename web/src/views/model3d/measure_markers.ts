import * as THREE from 'three';
import type { Point3 } from './measure_text';

export const MARKER_COLOUR = 0x7bc043;

// Pick markers and the line between them, drawn over the model.
export class MeasureMarkers {
  readonly group = new THREE.Group();
  private readonly material = new THREE.MeshBasicMaterial({ color: MARKER_COLOUR, depthTest: false });
  private readonly lineMaterial = new THREE.LineBasicMaterial({ color: MARKER_COLOUR, depthTest: false });

  constructor(private readonly radius: number) {
    this.group.renderOrder = 999;
  }

  show(points: readonly Point3[]): void {
    this.clear();
    for (const point of points) {
      const sphere = new THREE.Mesh(new THREE.SphereGeometry(this.radius, 16, 12), this.material);
      sphere.position.set(...point);
      sphere.renderOrder = 999;
      this.group.add(sphere);
    }
    if (points.length === 2) {
      const line = new THREE.Line(new THREE.BufferGeometry().setFromPoints(points.map((p) => new THREE.Vector3(...p))), this.lineMaterial);
      line.renderOrder = 999;
      this.group.add(line);
    }
  }

  private clear(): void {
    for (const child of [...this.group.children]) {
      (child as THREE.Mesh).geometry.dispose();
      this.group.remove(child);
    }
  }

  dispose(): void {
    this.clear();
    this.material.dispose();
    this.lineMaterial.dispose();
  }
}

// A hit with fewer than two points held is added; a third starts over.
export function addPick(points: readonly Point3[], hit: Point3): Point3[] {
  return points.length < 2 ? [...points, hit] : [hit];
}
