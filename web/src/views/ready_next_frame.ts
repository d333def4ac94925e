import { useEffect } from 'react';

// Calls `onReady` in the next animation frame after mount and after each change of `inputs`.
export function useReadyNextFrame(onReady: (() => void) | undefined, inputs: readonly unknown[]): void {
  useEffect(() => {
    if (!onReady) return;
    const frame = requestAnimationFrame(() => onReady());
    return () => cancelAnimationFrame(frame);
  }, [onReady, ...inputs]);
}
