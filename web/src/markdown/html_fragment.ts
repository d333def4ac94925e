// Parses HTML inertly: a template's content runs no script and fetches nothing.
export function parseHtmlFragment(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
}

export function isBlankText(node: Node): boolean {
  return node.nodeType === Node.TEXT_NODE && (node.textContent ?? '').trim() === '';
}

// The element children of a container that holds nothing else but blank text; null otherwise.
export function elementChildren(container: ParentNode): Element[] | null {
  const elements: Element[] = [];
  for (const node of Array.from(container.childNodes)) {
    if (node.nodeType === Node.ELEMENT_NODE) elements.push(node as Element);
    else if (!isBlankText(node)) return null;
  }
  return elements;
}

export function hasComment(node: Node): boolean {
  for (const child of Array.from(node.childNodes)) {
    if (child.nodeType === Node.COMMENT_NODE || hasComment(child)) return true;
  }
  return false;
}

export function attributeNames(element: Element): string[] {
  return Array.from(element.attributes, (attribute) => attribute.name.toLowerCase());
}

export function onlyAttributes(element: Element, allowed: readonly string[]): boolean {
  return attributeNames(element).every((name) => allowed.includes(name));
}

// The opening tag as text, attributes in document order, for readers that work on source text.
export function openingTagText(element: Element): string {
  const attributes = Array.from(element.attributes, (attribute) => ` ${attribute.name}="${attribute.value.replace(/"/g, '&quot;')}"`);
  return `<${element.localName}${attributes.join('')}>`;
}
