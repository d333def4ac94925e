// The reader's failure keys; the view shows them through the dictionary.
import { errorText } from '../../bridge/command_error';
export type BlendFailureKey = 'blendInvalid' | 'blendUnsupported' | 'blendSizeLimit' | 'blendComplexityLimit' | 'blendEmpty';

export class BlendFailure extends Error {
  constructor(readonly key: BlendFailureKey) {
    super(key);
    this.name = 'BlendFailure';
  }
}

export const blendInvalid = (): BlendFailure => new BlendFailure('blendInvalid');

// What the page is told: a key of ours passes, anything else is a damaged file.
export function blendFailureText(error: unknown): string {
  const text = errorText(error);
  return text.startsWith('blend') && !text.includes(':') ? text : 'blendInvalid';
}
