// Calls `changed` each time the display's pixel ratio changes (a window moved to another
// screen, a system scale change). A resolution query only fires on leaving its own value,
// so it is re-armed for the new ratio after each change.
export function watchPixelRatio(view: Window, changed: () => void): () => void {
  if (typeof view.matchMedia !== 'function') return () => {};
  let query: MediaQueryList | null = null;
  const arm = () => {
    query = view.matchMedia(`(resolution: ${view.devicePixelRatio}dppx)`);
    query.addEventListener('change', onChange, { once: true });
  };
  const onChange = () => {
    arm();
    changed();
  };
  arm();
  return () => query?.removeEventListener('change', onChange);
}
