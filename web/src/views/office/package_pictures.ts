// The picture formats the page shows straight from an Office package's media members.
const PICTURE_TYPES: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
};

export const pictureMime = (member: string): string | undefined => PICTURE_TYPES[member.slice(member.lastIndexOf('.') + 1).toLowerCase()];
