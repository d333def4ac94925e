// UTF-8 decoded piece by piece. A piece that ends inside a character keeps those bytes for the
// next one, so each piece is decoded whole (the streaming mode of a decoder is far slower).
export class Utf8Pieces {
  private carry = new Uint8Array(0);
  private readonly decoder = new TextDecoder();

  push(chunk: Uint8Array): string {
    let bytes = chunk;
    if (this.carry.length > 0) {
      bytes = new Uint8Array(this.carry.length + chunk.length);
      bytes.set(this.carry);
      bytes.set(chunk, this.carry.length);
    }
    const end = completeLength(bytes);
    this.carry = bytes.slice(end);
    return this.decoder.decode(bytes.subarray(0, end));
  }

  end(): string {
    const rest = this.decoder.decode(this.carry);
    this.carry = new Uint8Array(0);
    return rest;
  }
}

// The length of `bytes` without a character cut off at its end.
function completeLength(bytes: Uint8Array): number {
  let lead = bytes.length - 1;
  while (lead >= 0 && bytes.length - lead < 4 && (bytes[lead]! & 0xc0) === 0x80) lead--;
  if (lead < 0) return bytes.length;
  const first = bytes[lead]!;
  const needed = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
  return bytes.length - lead < needed ? lead : bytes.length;
}
