import { workerScope } from '../worker_scope';
import { compileComponent, type BabelLike } from './compile_component';
import { errorText } from '../../bridge/command_error';

// Loaded on the first request, as its own chunk, and kept for the next ones.
let babel: Promise<BabelLike> | null = null;
const loadBabel = () =>
  (babel ??= import('@babel/standalone').then((loaded) => {
    const module = loaded as BabelLike & { default?: BabelLike };
    return typeof module.transform === 'function' ? module : module.default!;
  }));

workerScope().onmessage = async (event) => {
  const { id, source } = event.data as { id: number; source: string };
  try {
    workerScope().postMessage({ id, ...compileComponent(await loadBabel(), source) });
  } catch (error) {
    workerScope().postMessage({ id, error: errorText(error) });
  }
};
