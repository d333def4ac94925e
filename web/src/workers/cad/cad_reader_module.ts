// The host side of our own WebAssembly module (web/cad-reader): DXF text listing and in-place edits.

export interface CadReaderModule {
  /** The drawing's text records as one JSON array text. */
  listTexts(dxf: Uint8Array): string;
  /** A copy of the drawing with the edits (handle, raw value, override) applied. */
  applyTextEdits(dxf: Uint8Array, edits: readonly string[]): Uint8Array;
}

interface ReaderExports {
  memory: WebAssembly.Memory;
  input_buffer(size: number): number;
  release_input(pointer: number): void;
  list_texts(pointer: number, size: number): number;
  apply_text_edits(pointer: number, size: number, edits: number, editsSize: number): number;
  result_data(): number;
  result_size(): number;
  release_result(): void;
}

const BAD_FILE_DESCRIPTOR = 8;

function hostImports(memory: () => WebAssembly.Memory): WebAssembly.Imports {
  const decoders = new Map<string, TextDecoder>();
  const unusedStdio = () => BAD_FILE_DESCRIPTOR;
  return {
    env: {
      host_decode(label: number, labelSize: number, input: number, inputSize: number, out: number, capacity: number): number {
        const bytes = new Uint8Array(memory().buffer);
        const name = new TextDecoder().decode(bytes.subarray(label, label + labelSize));
        let decoder = decoders.get(name);
        if (!decoder) {
          decoder = new TextDecoder(name);
          decoders.set(name, decoder);
        }
        const text = decoder.decode(bytes.subarray(input, input + inputSize));
        return new TextEncoder().encodeInto(text, bytes.subarray(out, out + capacity)).written;
      },
    },
    wasi_snapshot_preview1: { fd_close: unusedStdio, fd_seek: unusedStdio, fd_write: unusedStdio },
  };
}

export async function instantiateCadReader(wasm: BufferSource | WebAssembly.Module): Promise<CadReaderModule> {
  let exports: ReaderExports | undefined;
  const imports = hostImports(() => exports!.memory);
  const instance =
    wasm instanceof WebAssembly.Module
      ? await WebAssembly.instantiate(wasm, imports)
      : (await WebAssembly.instantiate(wasm, imports)).instance;
  exports = instance.exports as unknown as ReaderExports;
  return readerOver(exports);
}

function readerOver(api: ReaderExports): CadReaderModule {
  const copyIn = (bytes: Uint8Array): number => {
    const pointer = api.input_buffer(bytes.length);
    if (!pointer) throw new Error('out of memory');
    new Uint8Array(api.memory.buffer, pointer, bytes.length).set(bytes);
    return pointer;
  };
  const takeResult = (status: number): Uint8Array => {
    const data = new Uint8Array(api.memory.buffer, api.result_data(), api.result_size()).slice();
    api.release_result();
    if (status !== 0) throw new Error(new TextDecoder().decode(data));
    return data;
  };
  return {
    listTexts(dxf) {
      const pointer = copyIn(dxf);
      try {
        return new TextDecoder().decode(takeResult(api.list_texts(pointer, dxf.length)));
      } finally {
        api.release_input(pointer);
      }
    },
    applyTextEdits(dxf, edits) {
      const editBytes = new TextEncoder().encode(JSON.stringify(edits));
      const pointer = copyIn(dxf);
      let editPointer = 0;
      try {
        editPointer = copyIn(editBytes);
        return takeResult(api.apply_text_edits(pointer, dxf.length, editPointer, editBytes.length));
      } finally {
        api.release_input(pointer);
        if (editPointer) api.release_input(editPointer);
      }
    },
  };
}
