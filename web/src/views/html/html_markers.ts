// Attributes that preparing a document for the frame writes; serialising removes or undoes them all.
export const MARK = {
  doctype: 'data-tiru-runtime-doctype',
  base: 'data-tiru-runtime-base',
  originalBaseHref: 'data-tiru-runtime-original-base-href',
  charset: 'data-tiru-runtime-charset',
  originalStyle: 'data-tiru-runtime-original-style',
  originalStyleText: 'data-tiru-runtime-original-style-text',
  resourcePath: 'data-tiru-runtime-resource-path',
  hydratedStylesheet: 'data-tiru-runtime-hydrated-stylesheet',
  stylesheetRel: 'data-tiru-runtime-stylesheet-rel',
  metaRefresh: 'data-tiru-runtime-meta-refresh',
  titlePresent: 'data-tiru-runtime-title-present',
  titleValue: 'data-tiru-runtime-title-value',
  bodyOutline: 'data-tiru-runtime-body-outline',
  // Elements the view adds for itself (the frame helper, editing styles).
  viewElement: 'data-tiru-runtime-view',
} as const;

// Attributes rewritten to asset URLs; each keeps its original value in `data-tiru-runtime-original-<name>`.
export const REWRITTEN_ATTRIBUTES = ['src', 'href', 'poster', 'data', 'xlink:href', 'srcset', 'background'] as const;

export function originalMark(attribute: string): string {
  return `data-tiru-runtime-original-${attribute.replace(':', '-')}`;
}

export const RUNTIME_PREFIX = 'data-tiru-runtime-';
