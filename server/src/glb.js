'use strict';
// glTF 2.0 binary (GLB) assembly: the JSON document, one binary buffer with 4-byte aligned views,
// and the GLB container around them.

const GLB_MAGIC = 0x46546c67; // "glTF"
const CHUNK_JSON = 0x4e4f534a;
const CHUNK_BIN = 0x004e4942;

const GL = {
  BYTE: 5120,
  UNSIGNED_BYTE: 5121,
  SHORT: 5122,
  UNSIGNED_SHORT: 5123,
  UNSIGNED_INT: 5125,
  FLOAT: 5126,
  ARRAY_BUFFER: 34962,
  ELEMENT_ARRAY_BUFFER: 34963,
  TRIANGLES: 4,
  LINEAR: 9729,
  LINEAR_MIPMAP_LINEAR: 9987,
  REPEAT: 10497,
};

const align4 = (n) => (n + 3) & ~3;

const bytesOf = (typed) => Buffer.from(typed.buffer, typed.byteOffset, typed.byteLength);

/** Builds one glTF document with a single mesh under a single node, and writes it as GLB. */
class GltfWriter {
  constructor(name) {
    this.json = {
      asset: { version: '2.0', generator: 'habitaro-server model generator' },
      extensionsUsed: [],
      extensionsRequired: [],
      scene: 0,
      scenes: [{ name, nodes: [0] }],
      nodes: [{ name, mesh: 0 }],
      meshes: [{ name, primitives: [] }],
      materials: [],
      textures: [],
      images: [],
      samplers: [],
      accessors: [],
      bufferViews: [],
      buffers: [{ byteLength: 0 }],
    };
    this.pieces = [];
    this.images = new Map();
  }

  get node() {
    return this.json.nodes[0];
  }

  useExtension(name, required) {
    if (!this.json.extensionsUsed.includes(name)) this.json.extensionsUsed.push(name);
    if (required && !this.json.extensionsRequired.includes(name)) this.json.extensionsRequired.push(name);
  }

  /** Appends bytes to the binary chunk at a 4-byte boundary; returns where they went. */
  append(bytes) {
    const buffer = this.json.buffers[0];
    const byteOffset = buffer.byteLength;
    this.pieces.push(Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength));
    const padded = align4(bytes.length);
    if (padded > bytes.length) this.pieces.push(Buffer.alloc(padded - bytes.length));
    buffer.byteLength += padded;
    return { byteOffset, byteLength: bytes.length };
  }

  /** Appends bytes to the binary chunk as a view of their own; returns the view's index. */
  view(bytes, extra = {}) {
    this.json.bufferViews.push({ buffer: 0, ...this.append(bytes), ...extra });
    return this.json.bufferViews.length - 1;
  }

  /** Adds a buffer that holds no bytes of its own (a decoder fills it); returns its index. */
  virtualBuffer(extensions) {
    this.json.buffers.push({ byteLength: 0, extensions });
    return this.json.buffers.length - 1;
  }

  /** A view of `byteLength` bytes in a buffer made by `virtualBuffer`. */
  virtualView(buffer, byteLength, extra) {
    const target = this.json.buffers[buffer];
    this.json.bufferViews.push({ buffer, byteOffset: target.byteLength, byteLength, ...extra });
    target.byteLength += align4(byteLength);
    return this.json.bufferViews.length - 1;
  }

  accessor(definition) {
    this.json.accessors.push(definition);
    return this.json.accessors.length - 1;
  }

  /** A texture of a PNG file; the same bytes give the same texture. */
  texture(png) {
    if (!this.images.has(png)) {
      if (this.json.samplers.length === 0) {
        this.json.samplers.push({ magFilter: GL.LINEAR, minFilter: GL.LINEAR_MIPMAP_LINEAR, wrapS: GL.REPEAT, wrapT: GL.REPEAT });
      }
      this.json.images.push({ bufferView: this.view(png), mimeType: 'image/png' });
      this.json.textures.push({ sampler: 0, source: this.json.images.length - 1 });
      this.images.set(png, this.json.textures.length - 1);
    }
    return this.images.get(png);
  }

  material(definition) {
    this.json.materials.push(definition);
    return this.json.materials.length - 1;
  }

  primitive(definition) {
    this.json.meshes[0].primitives.push(definition);
  }

  toGlb() {
    const json = {};
    for (const [key, value] of Object.entries(this.json)) {
      // glTF forbids empty arrays.
      if (!Array.isArray(value) || value.length > 0) json[key] = value;
    }
    const bin = Buffer.concat(this.pieces);
    return writeGlb(json, bin);
  }
}

/** The GLB container: header, JSON chunk (padded with spaces), BIN chunk (padded with zeros). */
function writeGlb(json, bin) {
  let jsonBytes = Buffer.from(JSON.stringify(json), 'utf8');
  jsonBytes = Buffer.concat([jsonBytes, Buffer.alloc(align4(jsonBytes.length) - jsonBytes.length, 0x20)]);
  const binBytes = Buffer.concat([bin, Buffer.alloc(align4(bin.length) - bin.length)]);
  const header = Buffer.alloc(12);
  header.writeUInt32LE(GLB_MAGIC, 0);
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(12 + 8 + jsonBytes.length + 8 + binBytes.length, 8);
  const chunkHeader = (length, type) => {
    const b = Buffer.alloc(8);
    b.writeUInt32LE(length, 0);
    b.writeUInt32LE(type, 4);
    return b;
  };
  return Buffer.concat([header, chunkHeader(jsonBytes.length, CHUNK_JSON), jsonBytes, chunkHeader(binBytes.length, CHUNK_BIN), binBytes]);
}

module.exports = { GltfWriter, bytesOf, GL };
