import * as THREE from 'three';
import { DRACOLoader } from 'three/examples/jsm/loaders/DRACOLoader.js';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import dracoWasmUrl from 'three/examples/jsm/libs/draco/gltf/draco_decoder.wasm?url';
import dracoWrapperUrl from 'three/examples/jsm/libs/draco/gltf/draco_wasm_wrapper.js?url';
import { assetUrl } from '../../bridge/asset_url';
import { readFailed } from '../../workers/model_failure';
import { readRanges } from '../../workers/ranged_reader';
import { parseLargeModelInWorker } from '../../workers/reader_workers';
import { DEFAULT_MODEL_COLOUR, meshesOfParts } from './large_geometry';
import type { LargeFormat } from './model_load_plan';
import { resourceUrlModifier } from './resource_url';

export interface LoadedModel {
  root: THREE.Object3D;
  triangles: number;
}

interface LoadOptions {
  path: string;
  url: string;
  size: number;
  format: LargeFormat;
  signal: AbortSignal;
  onProgress(fraction: number): void;
  log(...values: unknown[]): void;
}

// Streams the file into GPU-ready geometry without holding a parsed copy of it.
export function loadLargeModel(options: LoadOptions): Promise<LoadedModel> {
  return options.format === 'glb' || options.format === 'gltf' ? loadGltf(options) : loadParts(options);
}

async function readWhole({ url, size, signal, onProgress }: LoadOptions): Promise<Uint8Array> {
  const whole = new Uint8Array(size);
  let filled = 0;
  await readRanges(
    url,
    size,
    (piece) => {
      if (filled + piece.length > size) throw readFailed();
      whole.set(piece, filled);
      filled += piece.length;
    },
    { signal, onProgress },
  );
  return whole;
}

async function loadGltf(options: LoadOptions): Promise<LoadedModel> {
  const bytes = await readWhole(options);
  const manager = new THREE.LoadingManager();
  manager.setURLModifier(resourceUrlModifier(options.path, (path) => assetUrl(path)));
  const draco = new DRACOLoader(manager).setDecoderPath({ js: dracoWrapperUrl, wasm: dracoWasmUrl } as unknown as string);
  const loader = new GLTFLoader(manager).setDRACOLoader(draco);
  try {
    const gltf = await loader.parseAsync(options.format === 'glb' ? (bytes.buffer as ArrayBuffer) : new TextDecoder().decode(bytes), '');
    // The loader's white metal for primitives without a material becomes our matte grey.
    const fallback = (gltf.parser as unknown as { cache: { DefaultMaterial?: THREE.Material } }).cache.DefaultMaterial;
    const grey = new THREE.MeshStandardMaterial({ color: DEFAULT_MODEL_COLOUR, metalness: 0, roughness: 0.85 });
    fallback?.dispose();
    let triangles = 0;
    gltf.scene.traverse((object) => {
      const mesh = object as THREE.Mesh;
      if (!mesh.isMesh) return;
      if (fallback && mesh.material === fallback) mesh.material = grey;
      const geometry = mesh.geometry;
      triangles += Math.floor((geometry.index?.count ?? geometry.getAttribute('position')?.count ?? 0) / 3);
    });
    return { root: gltf.scene, triangles };
  } finally {
    draco.dispose();
  }
}

async function loadParts(options: LoadOptions): Promise<LoadedModel> {
  const result = await parseLargeModelInWorker(
    { url: options.url, size: options.size, format: options.format as 'stl' | 'ply' | 'obj' },
    { signal: options.signal, onProgress: options.onProgress },
  );
  const megabytes = result.parts.reduce((sum, part) => sum + part.positions.byteLength, 0) / 1e6;
  options.log('3d large: parsed', options.path.split(/[\\/]/).pop(), result.parts.length, `${megabytes.toFixed(1)} MB positions`);
  return { root: meshesOfParts(result, options.format === 'stl'), triangles: result.triangles };
}
