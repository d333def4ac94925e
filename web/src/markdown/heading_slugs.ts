// Heading ids for anchors and tables of contents, unique within one document.
export function headingSlug(text: string): string {
  const slug = text.normalize('NFKC').trim().toLowerCase().replace(/[^\p{L}\p{N}_-]+/gu, '-').replace(/^-+|-+$/g, '');
  return slug === '' ? 'section' : slug;
}

export function uniqueIds(): (wanted: string) => string {
  const seen = new Set<string>();
  return (wanted) => {
    let id = wanted;
    for (let count = 2; seen.has(id); count += 1) id = `${wanted}-${count}`;
    seen.add(id);
    return id;
  };
}
