// What a link inside a rendered document may point at: the web, mail, or a place in the document.
export function keepsHref(href: string): boolean {
  return /^(?:https?:|mailto:|#)/i.test(href.trim());
}

// Drops every other target (javascript:, file:, data: ...), so that the anchor is inert.
export function disarmLinks(root: ParentNode): void {
  for (const link of root.querySelectorAll('a[href]')) {
    if (!keepsHref(link.getAttribute('href') ?? '')) link.removeAttribute('href');
  }
}
