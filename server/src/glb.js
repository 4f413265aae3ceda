'use strict';
// glTF 2.0 binary (GLB) writing for meshes composed of boxes and cylinders.

const GLB_MAGIC = 0x46546c67; // "glTF"
const CHUNK_JSON = 0x4e4f534a;
const CHUNK_BIN = 0x004e4942;
const FLOAT = 5126;
const UNSIGNED_SHORT = 5123;
const UNSIGNED_INT = 5125;
const ARRAY_BUFFER = 34962;
const ELEMENT_ARRAY_BUFFER = 34963;

/** Geometry of one material: flat lists of positions, normals and triangle indices. */
class Part {
  constructor() {
    this.positions = [];
    this.normals = [];
    this.indices = [];
  }

  get vertexCount() {
    return this.positions.length / 3;
  }

  /** Axis-aligned box from its centre and full sizes, in metres. */
  box(cx, cy, cz, sx, sy, sz) {
    const hx = sx / 2;
    const hy = sy / 2;
    const hz = sz / 2;
    // Each face: normal and the four corners counter-clockwise seen from outside.
    const faces = [
      [[1, 0, 0], [[hx, -hy, hz], [hx, -hy, -hz], [hx, hy, -hz], [hx, hy, hz]]],
      [[-1, 0, 0], [[-hx, -hy, -hz], [-hx, -hy, hz], [-hx, hy, hz], [-hx, hy, -hz]]],
      [[0, 1, 0], [[-hx, hy, hz], [hx, hy, hz], [hx, hy, -hz], [-hx, hy, -hz]]],
      [[0, -1, 0], [[-hx, -hy, -hz], [hx, -hy, -hz], [hx, -hy, hz], [-hx, -hy, hz]]],
      [[0, 0, 1], [[-hx, -hy, hz], [hx, -hy, hz], [hx, hy, hz], [-hx, hy, hz]]],
      [[0, 0, -1], [[hx, -hy, -hz], [-hx, -hy, -hz], [-hx, hy, -hz], [hx, hy, -hz]]],
    ];
    for (const [normal, corners] of faces) {
      const base = this.vertexCount;
      for (const [x, y, z] of corners) {
        this.positions.push(cx + x, cy + y, cz + z);
        this.normals.push(...normal);
      }
      this.indices.push(base, base + 1, base + 2, base, base + 2, base + 3);
    }
    return this;
  }

  /**
   * Vertical cylinder (or frustum when the radii differ) standing on `y`, with caps. The side uses
   * smooth normals that account for the slope.
   */
  cylinder(cx, y, cz, radiusBottom, radiusTop, height, segments = 20) {
    const slope = (radiusBottom - radiusTop) / height;
    const ny = slope / Math.hypot(1, slope);
    const nr = 1 / Math.hypot(1, slope);
    const side = this.vertexCount;
    for (let i = 0; i <= segments; i++) {
      const a = (i / segments) * Math.PI * 2;
      const cos = Math.cos(a);
      const sin = Math.sin(a);
      this.positions.push(cx + cos * radiusBottom, y, cz + sin * radiusBottom);
      this.normals.push(cos * nr, ny, sin * nr);
      this.positions.push(cx + cos * radiusTop, y + height, cz + sin * radiusTop);
      this.normals.push(cos * nr, ny, sin * nr);
    }
    for (let i = 0; i < segments; i++) {
      const b0 = side + i * 2;
      const t0 = b0 + 1;
      const b1 = b0 + 2;
      const t1 = b0 + 3;
      this.indices.push(b0, t0, b1, b1, t0, t1);
    }
    for (const [capY, radius, normalY] of [[y + height, radiusTop, 1], [y, radiusBottom, -1]]) {
      const centre = this.vertexCount;
      this.positions.push(cx, capY, cz);
      this.normals.push(0, normalY, 0);
      for (let i = 0; i < segments; i++) {
        const a = (i / segments) * Math.PI * 2;
        this.positions.push(cx + Math.cos(a) * radius, capY, cz + Math.sin(a) * radius);
        this.normals.push(0, normalY, 0);
      }
      for (let i = 0; i < segments; i++) {
        const a = centre + 1 + i;
        const b = centre + 1 + ((i + 1) % segments);
        if (normalY > 0) this.indices.push(centre, b, a);
        else this.indices.push(centre, a, b);
      }
    }
    return this;
  }
}

function align4(n) {
  return (n + 3) & ~3;
}

/**
 * Writes a GLB holding one node with one mesh; `parts` is a list of
 * {material: {name, colour: [r, g, b, a], metallic, roughness}, part: Part}.
 */
function writeGlb(name, parts) {
  const json = {
    asset: { version: '2.0', generator: 'habitaro-server model generator' },
    scene: 0,
    scenes: [{ name, nodes: [0] }],
    nodes: [{ name, mesh: 0 }],
    meshes: [{ name, primitives: [] }],
    materials: [],
    accessors: [],
    bufferViews: [],
    buffers: [],
  };
  const pieces = [];
  let offset = 0;
  const addView = (bytes, target) => {
    json.bufferViews.push({ buffer: 0, byteOffset: offset, byteLength: bytes.length, target });
    pieces.push(bytes);
    const padded = align4(bytes.length);
    if (padded > bytes.length) pieces.push(Buffer.alloc(padded - bytes.length));
    offset += padded;
    return json.bufferViews.length - 1;
  };
  const addVec3 = (values) => {
    const min = [Infinity, Infinity, Infinity];
    const max = [-Infinity, -Infinity, -Infinity];
    const floats = new Float32Array(values);
    for (let i = 0; i < floats.length; i++) {
      min[i % 3] = Math.min(min[i % 3], floats[i]);
      max[i % 3] = Math.max(max[i % 3], floats[i]);
    }
    const view = addView(Buffer.from(floats.buffer), ARRAY_BUFFER);
    json.accessors.push({ bufferView: view, componentType: FLOAT, count: floats.length / 3, type: 'VEC3', min, max });
    return json.accessors.length - 1;
  };

  for (const { material, part } of parts) {
    json.materials.push({
      name: material.name,
      pbrMetallicRoughness: {
        baseColorFactor: material.colour,
        metallicFactor: material.metallic,
        roughnessFactor: material.roughness,
      },
    });
    const position = addVec3(part.positions);
    const normal = addVec3(part.normals);
    const wide = part.vertexCount > 0xffff;
    const indexArray = wide ? new Uint32Array(part.indices) : new Uint16Array(part.indices);
    const indexView = addView(Buffer.from(indexArray.buffer), ELEMENT_ARRAY_BUFFER);
    json.accessors.push({
      bufferView: indexView,
      componentType: wide ? UNSIGNED_INT : UNSIGNED_SHORT,
      count: part.indices.length,
      type: 'SCALAR',
      min: [Math.min(...part.indices)],
      max: [Math.max(...part.indices)],
    });
    json.meshes[0].primitives.push({
      attributes: { POSITION: position, NORMAL: normal },
      indices: json.accessors.length - 1,
      material: json.materials.length - 1,
      mode: 4,
    });
  }
  json.buffers.push({ byteLength: offset });

  let jsonBytes = Buffer.from(JSON.stringify(json), 'utf8');
  const jsonPadded = align4(jsonBytes.length);
  jsonBytes = Buffer.concat([jsonBytes, Buffer.alloc(jsonPadded - jsonBytes.length, 0x20)]);
  const bin = Buffer.concat(pieces);

  const header = Buffer.alloc(12);
  const total = 12 + 8 + jsonBytes.length + 8 + bin.length;
  header.writeUInt32LE(GLB_MAGIC, 0);
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(total, 8);
  const chunkHeader = (length, type) => {
    const b = Buffer.alloc(8);
    b.writeUInt32LE(length, 0);
    b.writeUInt32LE(type, 4);
    return b;
  };
  return Buffer.concat([header, chunkHeader(jsonBytes.length, CHUNK_JSON), jsonBytes, chunkHeader(bin.length, CHUNK_BIN), bin]);
}

module.exports = { Part, writeGlb, GLB_MAGIC, CHUNK_JSON, CHUNK_BIN };
