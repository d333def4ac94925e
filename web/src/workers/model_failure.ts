// The failure keys of the 3D readers; the view shows them through the dictionary.
import { errorText } from '../bridge/command_error';
export type ModelFailureKey = 'model3dReadFailed' | 'model3dInvalid';

export class ModelFailure extends Error {
  constructor(readonly key: ModelFailureKey) {
    super(key);
    this.name = 'ModelFailure';
  }
}

export const readFailed = (): ModelFailure => new ModelFailure('model3dReadFailed');
export const invalidModel = (): ModelFailure => new ModelFailure('model3dInvalid');

// A network failure: the view logs it as it is.
export class NetworkFailure extends Error {
  constructor(cause: unknown) {
    super(errorText(cause));
    this.name = 'NetworkFailure';
  }
}

export async function overNetwork<T>(work: Promise<T>): Promise<T> {
  try {
    return await work;
  } catch (error) {
    throw new NetworkFailure(error);
  }
}
