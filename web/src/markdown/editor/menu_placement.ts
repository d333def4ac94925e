// Where an insert menu goes beside its anchor: below when it fits, else above, else on the
// roomier side, with its scrolling group area shrunk to what is left.
export interface Box {
  top: number;
  bottom: number;
}

export interface MenuPlacementInput {
  anchor: Box;
  viewport: Box;
  preferredHeight: number;
  chromeHeight: number;
  largestGroupHeight: number;
  gap?: number;
}

export interface MenuPlacement {
  placement: 'below' | 'above';
  top: number;
  groupMaxHeight: number;
}

export function placeMenu({ anchor, viewport, preferredHeight, chromeHeight, largestGroupHeight, gap = 8 }: MenuPlacementInput): MenuPlacement {
  const below = Math.max(0, viewport.bottom - anchor.bottom - gap);
  const above = Math.max(0, anchor.top - viewport.top - gap);
  const placement = below >= preferredHeight ? 'below' : above >= preferredHeight ? 'above' : above > below ? 'above' : 'below';
  const space = placement === 'below' ? below : above;
  const groupMaxHeight = Math.max(0, Math.min(largestGroupHeight, preferredHeight - chromeHeight, Math.max(32, space - chromeHeight)));
  const height = chromeHeight + groupMaxHeight;
  const wanted = placement === 'below' ? anchor.bottom + gap : anchor.top - gap - height;
  const top = Math.max(viewport.top, Math.min(wanted, viewport.bottom - height));
  return { placement, top, groupMaxHeight };
}

export function placeMenuLeft(viewportLeft: number, viewportRight: number, anchorLeft: number, width: number, padding = 8): number {
  const lowest = viewportLeft + padding;
  return Math.min(Math.max(anchorLeft, lowest), Math.max(lowest, viewportRight - padding - width));
}
