import * as THREE from 'three';
// The park cube of the model viewer package (CC BY 3.0, attributed in the notices): lighting only.
import negx from 'online-3d-viewer/website/assets/envmaps/park/negx.jpg?url';
import negy from 'online-3d-viewer/website/assets/envmaps/park/negy.jpg?url';
import negz from 'online-3d-viewer/website/assets/envmaps/park/negz.jpg?url';
import posx from 'online-3d-viewer/website/assets/envmaps/park/posx.jpg?url';
import posy from 'online-3d-viewer/website/assets/envmaps/park/posy.jpg?url';
import posz from 'online-3d-viewer/website/assets/envmaps/park/posz.jpg?url';
import type { Rgb } from '../../settings/colour';
import { skinBaseColour } from '../../settings/skin_manager';

export const ENVIRONMENT_IMAGES = [posx, negx, posy, negy, posz, negz];
export const ENVIRONMENT_INTENSITY = 1.35;

export function loadEnvironment(scene: THREE.Scene): THREE.CubeTexture {
  const cube = new THREE.CubeTextureLoader().load(ENVIRONMENT_IMAGES);
  scene.environment = cube;
  scene.environmentIntensity = ENVIRONMENT_INTENSITY;
  return cube;
}

const PAPER: Rgb = [243, 242, 238];

// The skin's base colour, else the warm paper grey, as red, green and blue 0..255.
export function modelBackground(): Rgb {
  return skinBaseColour() ?? PAPER;
}

export function backgroundHex(): string {
  return `#${modelBackground().map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}

export { watchSkin as watchBackground } from '../../settings/skin_manager';
