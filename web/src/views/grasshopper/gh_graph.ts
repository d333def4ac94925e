import { childChunk, childChunks, GhFailure, itemOf, itemsOf, readArchive, type GhChunk, type GhValue } from './gh_archive';
import { errorText } from '../../bridge/command_error';

export const GH_OBJECT_LIMIT = 20_000;

export type Rect = [number, number, number, number];
export type GhKind = 'group' | 'component' | 'param' | 'slider' | 'panel' | 'scribble';

export interface GhParam {
  id: string;
  name: string;
  nick: string;
  description: string;
  rect: Rect | null;
  sources: string[];
}

export interface GhNode {
  id: string;
  name: string;
  nick: string;
  description: string;
  hidden: boolean;
  kind: GhKind;
  rect: Rect;
  inputs: GhParam[];
  outputs: GhParam[];
  label: string;
  color: string | null;
}

export interface GhGraph {
  nodes: GhNode[];
  wires: { from: [number, number]; to: [number, number] }[];
  bounds: Rect;
  name: string;
  version: string;
  thumbnail: Uint8Array | null;
  missingSources: number;
}

const textOf = (value: GhValue | undefined) => (typeof value === 'string' ? value : '');
const text = (chunk: GhChunk | undefined, name: string) => textOf(itemOf(chunk, name)?.value);

function rectOf(chunk: GhChunk | undefined): Rect | null {
  const value = itemOf(childChunk(chunk, 'Attributes'), 'Bounds')?.value;
  if (!Array.isArray(value) || value.length !== 4 || !value.every(Number.isFinite)) return null;
  return value as Rect;
}

// An ARGB number as a CSS colour.
export function colourText(argb: number): string {
  const value = argb >>> 0;
  const [a, r, g, b] = [value >>> 24, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];
  return `rgba(${r},${g},${b},${(a / 255).toFixed(3)})`;
}

const colourItem = (chunk: GhChunk | undefined) => {
  const value = itemOf(chunk, 'Colour')?.value;
  return typeof value === 'number' ? colourText(value) : null;
};

function param(chunk: GhChunk): GhParam {
  return {
    id: text(chunk, 'InstanceGuid'),
    name: text(chunk, 'Name'),
    nick: text(chunk, 'NickName'),
    description: text(chunk, 'Description'),
    rect: rectOf(chunk),
    sources: itemsOf(chunk, 'Source').map((item) => textOf(item.value)),
  };
}

// A slider's value rounded to its digits (0–12, else 3), halves away from zero, no trailing zeros.
export function sliderValue(value: number, digits: number): string {
  const places = Number.isInteger(digits) && digits >= 0 && digits <= 12 ? digits : 3;
  const scale = 10 ** places;
  const rounded = (Math.sign(value) * Math.round(Math.abs(value) * scale + 1e-9)) / scale;
  const fixed = rounded.toFixed(places);
  return fixed.includes('.') ? fixed.replace(/0+$/, '').replace(/\.$/, '') : fixed;
}

interface Found {
  node: GhNode;
  members: string[];
}

function describe(object: GhChunk): Found | null {
  const container = childChunk(object, 'Container');
  if (!container) return null;
  const parameterData = childChunk(container, 'ParameterData');
  const inputs = [...childChunks(container, 'param_input'), ...childChunks(parameterData, 'InputParam')].map(param);
  const outputs = [...childChunks(container, 'param_output'), ...childChunks(parameterData, 'OutputParam')].map(param);
  const rect = rectOf(container);
  const base = {
    id: text(container, 'InstanceGuid'),
    name: text(container, 'Name') || text(object, 'Name'),
    nick: text(container, 'NickName'),
    description: text(container, 'Description'),
    hidden: itemOf(container, 'Hidden')?.value === true,
  };
  const groupLike = text(object, 'Name') === 'Group' || (itemOf(container, 'ID', 0) !== undefined && inputs.length === 0 && outputs.length === 0 && !rect);
  if (groupLike) {
    const node: GhNode = { ...base, kind: 'group', rect: [0, 0, 0, 0], inputs: [], outputs: [], label: base.nick, color: colourItem(container) };
    return { node, members: itemsOf(container, 'ID').map((item) => textOf(item.value)) };
  }
  if (!rect) return null;
  const self = (): GhParam[] => [{ id: base.id, name: base.name, nick: base.nick, description: base.description, rect, sources: itemsOf(container, 'Source').map((item) => textOf(item.value)) }];
  const named = base.nick || base.name;
  const slider = childChunk(container, 'Slider');
  const userText = itemOf(container, 'UserText');
  const scribble = itemOf(container, 'Text');
  let node: GhNode;
  if (slider) {
    const value = itemOf(slider, 'Value')?.value;
    const digits = itemOf(slider, 'Digits')?.value;
    const shown = sliderValue(typeof value === 'number' ? value : 0, typeof digits === 'number' ? digits : 3);
    node = { ...base, kind: 'slider', rect, inputs: self(), outputs: self(), label: base.nick ? `${base.nick}  ${shown}` : shown, color: null };
  } else if (userText && typeof userText.value === 'string') {
    node = { ...base, kind: 'panel', rect, inputs: self(), outputs: self(), label: userText.value, color: colourItem(childChunk(container, 'Attributes')) ?? colourItem(container) };
  } else if (scribble && typeof scribble.value === 'string' && inputs.length === 0 && outputs.length === 0 && itemsOf(container, 'Source').length === 0) {
    node = { ...base, kind: 'scribble', rect, inputs: self(), outputs: self(), label: scribble.value, color: null };
  } else if (inputs.length > 0 || outputs.length > 0) {
    node = { ...base, kind: 'component', rect, inputs, outputs, label: named, color: null };
  } else {
    node = { ...base, kind: 'param', rect, inputs: self(), outputs: self(), label: named, color: null };
  }
  return { node, members: [] };
}

function boxAround(rects: Rect[]): Rect {
  const left = Math.min(...rects.map((r) => r[0]));
  const top = Math.min(...rects.map((r) => r[1]));
  const right = Math.max(...rects.map((r) => r[0] + r[2]));
  const bottom = Math.max(...rects.map((r) => r[1] + r[3]));
  return [left, top, right - left, bottom - top];
}

const centreY = (rect: Rect) => rect[1] + rect[3] / 2;

// The definition's canvas as nodes and wires, the way the editor lays it out; nothing is computed.
export function readGrasshopper(bytes: Uint8Array): GhGraph {
  const root = readArchive(bytes);
  const definition = childChunk(root, 'Definition');
  const objects = childChunks(childChunk(definition, 'DefinitionObjects'), 'Object');
  if (objects.length > GH_OBJECT_LIMIT) throw new GhFailure('ghComplexityLimit');
  const found = objects.map(describe).filter((entry): entry is Found => entry !== null);
  const byId = new Map(found.filter((entry) => entry.node.kind !== 'group').map((entry) => [entry.node.id, entry.node]));

  const groups: GhNode[] = [];
  for (const { node, members } of found) {
    if (node.kind !== 'group') continue;
    const rects = members.map((id) => byId.get(id)?.rect).filter((rect): rect is Rect => rect !== undefined);
    if (rects.length === 0) continue;
    const [x, y, w, h] = boxAround(rects);
    const top = node.label ? 14 : 0;
    node.rect = [x - 8, y - 8 - top, w + 16, h + 16 + top];
    groups.unshift(node);
  }
  const others = found.map((entry) => entry.node).filter((node) => node.kind !== 'group');

  const anchors = new Map<string, [number, number]>();
  for (const node of others) for (const output of node.outputs) anchors.set(output.id, [node.rect[0] + node.rect[2], centreY(output.rect ?? node.rect)]);
  const wires: GhGraph['wires'] = [];
  let missingSources = 0;
  for (const node of others) {
    for (const input of node.inputs) {
      for (const source of input.sources) {
        const from = anchors.get(source);
        if (from) wires.push({ from, to: [node.rect[0], centreY(input.rect ?? node.rect)] });
        else missingSources++;
      }
    }
  }

  const nodes = [...groups, ...others];
  const visible = nodes.filter((node) => node.rect[2] > 0);
  if (visible.length === 0) throw new GhFailure('ghEmpty');
  const version = itemOf(definition, 'plugin_version')?.value;
  const thumbnail = itemOf(childChunk(root, 'Thumbnail'), 'Thumbnail')?.value;
  return {
    nodes,
    wires,
    bounds: boxAround(visible.map((node) => node.rect)),
    name: text(childChunk(definition, 'DefinitionProperties'), 'Name'),
    version: Array.isArray(version) ? version.join('.') : '',
    thumbnail: thumbnail instanceof Uint8Array ? thumbnail : null,
    missingSources,
  };
}

export function ghFailureText(error: unknown): string {
  const text = errorText(error);
  return text.startsWith('gh') && !text.includes(' ') ? text : 'ghInvalid';
}
