'use strict';
// Independent readers for the tests: a GLB checker that resolves every accessor (decoding Draco and
// meshopt data with the packages' own decoders) and a ZIP reader.
const assert = require('node:assert/strict');
const zlib = require('zlib');
require('./installed');
const draco3d = require('draco3d');
const MeshoptDecoder = require('meshoptimizer/decoder.cjs');
const { crc32 } = require('../src/png');

const COMPONENT_SIZE = { 5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4 };
const ARRAYS = { 5120: Int8Array, 5121: Uint8Array, 5122: Int16Array, 5123: Uint16Array, 5125: Uint32Array, 5126: Float32Array };
const TYPE_SIZE = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4 };
const KNOWN_EXTENSIONS = ['KHR_draco_mesh_compression', 'EXT_meshopt_compression', 'KHR_mesh_quantization'];
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

let decoders = null;
/** The Draco decoder module and the ready meshopt decoder, made once. */
async function loadDecoders() {
  if (!decoders) {
    decoders = Promise.all([draco3d.createDecoderModule({}), MeshoptDecoder.ready]).then(([draco]) => ({ draco, meshopt: MeshoptDecoder }));
  }
  return decoders;
}

/** Splits a GLB into its JSON document and BIN chunk; throws on anything malformed. */
function parseGlb(buf) {
  assert.ok(buf.length >= 20, 'shorter than a GLB header');
  assert.equal(buf.readUInt32LE(0), 0x46546c67, 'magic');
  assert.equal(buf.readUInt32LE(4), 2, 'version');
  assert.equal(buf.readUInt32LE(8), buf.length, 'declared length');
  const jsonLength = buf.readUInt32LE(12);
  assert.equal(buf.readUInt32LE(16), 0x4e4f534a, 'JSON chunk first');
  assert.equal(jsonLength % 4, 0, 'JSON chunk padded');
  assert.ok(20 + jsonLength + 8 <= buf.length, 'JSON chunk inside the file');
  const json = JSON.parse(buf.toString('utf8', 20, 20 + jsonLength));
  const binStart = 20 + jsonLength;
  const binLength = buf.readUInt32LE(binStart);
  assert.equal(buf.readUInt32LE(binStart + 4), 0x004e4942, 'BIN chunk second');
  assert.equal(binLength % 4, 0, 'BIN chunk padded');
  assert.equal(binStart + 8 + binLength, buf.length, 'BIN chunk ends the file');
  return { json, bin: buf.subarray(binStart + 8) };
}

const viewOf = (typed) => new Uint8Array(typed.buffer, typed.byteOffset, typed.byteLength);

/**
 * Checks a GLB from end to end and returns {json, triangles, vertices, primitives}. Every view and
 * accessor must lie inside its buffer, be aligned, and index only existing vertices; POSITION
 * bounds must be the data's; triangles must wind counter-clockwise around their normals.
 */
async function checkGlb(buf) {
  const { draco, meshopt } = await loadDecoders();
  const { json, bin } = parseGlb(buf);
  assert.equal(json.asset.version, '2.0');
  const used = json.extensionsUsed || [];
  for (const name of json.extensionsRequired || []) assert.ok(used.includes(name), `${name} required but not used`);
  for (const name of used) assert.ok(KNOWN_EXTENSIONS.includes(name), `unexpected extension ${name}`);
  for (const [key, value] of Object.entries(json)) if (Array.isArray(value)) assert.ok(value.length > 0, `empty ${key}`);

  const buffers = json.buffers;
  assert.ok(buffers[0].uri === undefined && buffers[0].byteLength <= bin.length, 'first buffer is the BIN chunk');
  for (const extra of buffers.slice(1)) {
    assert.equal(extra.uri, undefined, 'no external buffers');
    assert.equal(extra.extensions?.EXT_meshopt_compression?.fallback, true, 'a second buffer only as a meshopt fallback');
  }
  const decodedViews = new Map();
  const viewBytes = (index) => {
    const view = json.bufferViews[index];
    assert.ok(view.byteOffset % 4 === 0 && view.byteOffset + view.byteLength <= buffers[view.buffer].byteLength, `view ${index} inside its buffer`);
    if (view.byteStride !== undefined) assert.ok(view.byteStride % 4 === 0 && view.byteStride >= 4 && view.byteStride <= 252, 'stride');
    const compressed = view.extensions?.EXT_meshopt_compression;
    if (!compressed) {
      assert.equal(view.buffer, 0, `view ${index} has bytes`);
      return bin.subarray(view.byteOffset, view.byteOffset + view.byteLength);
    }
    if (!decodedViews.has(index)) {
      assert.equal(compressed.buffer, 0);
      assert.ok(compressed.byteOffset + compressed.byteLength <= buffers[0].byteLength, 'compressed data inside the BIN chunk');
      assert.equal(compressed.count * compressed.byteStride, view.byteLength, 'decoded size');
      const target = new Uint8Array(view.byteLength);
      const source = bin.subarray(compressed.byteOffset, compressed.byteOffset + compressed.byteLength);
      meshopt.decodeGltfBuffer(target, compressed.count, compressed.byteStride, source, compressed.mode, compressed.filter);
      decodedViews.set(index, Buffer.from(target.buffer));
    }
    return decodedViews.get(index);
  };
  const read = (index) => {
    const acc = json.accessors[index];
    const components = TYPE_SIZE[acc.type];
    const size = COMPONENT_SIZE[acc.componentType];
    assert.ok(components && size, `accessor ${index} type`);
    const view = json.bufferViews[acc.bufferView];
    const bytes = viewBytes(acc.bufferView);
    const stride = view.byteStride || components * size;
    const offset = acc.byteOffset || 0;
    assert.equal(offset % size, 0, 'accessor aligned');
    assert.ok(acc.count > 0 && offset + (acc.count - 1) * stride + components * size <= bytes.length, `accessor ${index} inside its view`);
    const out = new ARRAYS[acc.componentType](acc.count * components);
    const copy = Buffer.from(bytes); // aligned copy
    const all = new ARRAYS[acc.componentType](copy.buffer, copy.byteOffset, copy.length / size);
    for (let i = 0; i < acc.count; i++) for (let c = 0; c < components; c++) out[i * components + c] = all[(offset + i * stride) / size + c];
    return { acc, values: out };
  };

  for (const image of json.images || []) {
    assert.equal(image.mimeType, 'image/png');
    const png = viewBytes(image.bufferView);
    assert.ok(png.subarray(0, 8).equals(PNG_SIGNATURE) && png.toString('ascii', 12, 16) === 'IHDR', 'a PNG image');
    assert.ok(png.readUInt32BE(16) <= 2048 && png.readUInt32BE(20) <= 2048, 'image size within the phone budget');
  }
  const textureCount = (json.textures || []).length;
  for (const texture of json.textures || []) assert.ok(json.images[texture.source] && json.samplers[texture.sampler]);
  for (const material of json.materials) {
    const pbr = material.pbrMetallicRoughness;
    assert.equal(pbr.baseColorFactor.length, 4);
    for (const v of [...pbr.baseColorFactor, pbr.metallicFactor, pbr.roughnessFactor]) assert.ok(v >= 0 && v <= 1, material.name);
    for (const slot of [pbr.baseColorTexture, pbr.metallicRoughnessTexture, material.normalTexture, material.occlusionTexture]) {
      if (slot) assert.ok(slot.index >= 0 && slot.index < textureCount, `${material.name} texture`);
    }
    assert.ok(['OPAQUE', 'BLEND', 'MASK', undefined].includes(material.alphaMode));
  }

  let triangles = 0;
  let vertices = 0;
  const primitives = [];
  for (const primitive of json.meshes.flatMap((m) => m.primitives)) {
    assert.ok(json.materials[primitive.material], 'material');
    assert.equal(primitive.mode ?? 4, 4, 'triangles');
    const posAcc = json.accessors[primitive.attributes.POSITION];
    assert.equal(posAcc.type, 'VEC3');
    assert.ok(posAcc.min && posAcc.max, 'POSITION bounds');
    let positions;
    let normals;
    let indices;
    let count;
    const compressed = primitive.extensions?.KHR_draco_mesh_compression;
    if (compressed) {
      const decoded = decodeDraco(draco, viewBytes(compressed.bufferView), compressed.attributes);
      for (const [semantic, accessor] of Object.entries(primitive.attributes)) {
        assert.equal(json.accessors[accessor].count, decoded.points, `${semantic} count is the decoded point count`);
        assert.equal(json.accessors[accessor].bufferView, undefined);
      }
      assert.equal(json.accessors[primitive.indices].count, decoded.indices.length);
      ({ positions, normals, indices } = decoded);
      count = decoded.points;
    } else {
      positions = read(primitive.attributes.POSITION).values;
      normals = read(primitive.attributes.NORMAL).values;
      indices = read(primitive.indices).values;
      count = posAcc.count;
      for (const [semantic, accessor] of Object.entries(primitive.attributes)) assert.equal(read(accessor).acc.count, count, `${semantic} count`);
    }
    for (let c = 0; c < 3; c++) {
      let min = Infinity;
      let max = -Infinity;
      for (let i = c; i < positions.length; i += 3) {
        min = Math.min(min, positions[i]);
        max = Math.max(max, positions[i]);
      }
      assert.equal(posAcc.min[c], min, 'POSITION min');
      assert.equal(posAcc.max[c], max, 'POSITION max');
    }
    assert.equal(indices.length % 3, 0);
    let reversed = 0;
    for (let t = 0; t < indices.length; t += 3) {
      const [a, b, c] = [indices[t], indices[t + 1], indices[t + 2]];
      assert.ok(a < count && b < count && c < count, 'index in range');
      const e1 = [0, 1, 2].map((k) => positions[b * 3 + k] - positions[a * 3 + k]);
      const e2 = [0, 1, 2].map((k) => positions[c * 3 + k] - positions[a * 3 + k]);
      const face = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      const n = [0, 1, 2].map((k) => normals[a * 3 + k] + normals[b * 3 + k] + normals[c * 3 + k]);
      if (face[0] * n[0] + face[1] * n[1] + face[2] * n[2] < 0) reversed += 1;
    }
    assert.equal(reversed, 0, 'every triangle counter-clockwise seen from where its normals point');
    triangles += indices.length / 3;
    vertices += count;
    primitives.push({ vertices: count, triangles: indices.length / 3, draco: Boolean(compressed) });
  }
  return { json, triangles, vertices, primitives };
}

/** Decodes a Draco primitive with the glTF attribute ids; returns points, positions, normals, indices. */
function decodeDraco(D, bytes, ids) {
  const decoder = new D.Decoder();
  const mesh = new D.Mesh();
  try {
    const status = decoder.DecodeArrayToMesh(new Int8Array(bytes.buffer, bytes.byteOffset, bytes.length), bytes.length, mesh);
    assert.ok(status.ok(), 'Draco data decodes');
    const floats = (id) => {
      const attribute = decoder.GetAttributeByUniqueId(mesh, id);
      assert.ok(attribute.ptr !== 0, `Draco attribute ${id}`);
      const values = new D.DracoFloat32Array();
      decoder.GetAttributeFloatForAllPoints(mesh, attribute, values);
      const out = new Float32Array(values.size());
      for (let i = 0; i < out.length; i++) out[i] = values.GetValue(i);
      D.destroy(values);
      return out;
    };
    const faces = mesh.num_faces();
    const indices = new Uint32Array(faces * 3);
    const face = new D.DracoInt32Array();
    for (let f = 0; f < faces; f++) {
      decoder.GetFaceFromMesh(mesh, f, face);
      for (let k = 0; k < 3; k++) indices[f * 3 + k] = face.GetValue(k);
    }
    D.destroy(face);
    return { points: mesh.num_points(), positions: floats(ids.POSITION), normals: floats(ids.NORMAL), indices };
  } finally {
    D.destroy(mesh);
    D.destroy(decoder);
  }
}

/**
 * Reads a ZIP archive through its central directory: {name -> {method, data}}, each entry's local
 * header matching and its CRC-32 checked.
 */
function readZip(buf) {
  const end = buf.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0 && end + 22 <= buf.length, 'end of central directory');
  const count = buf.readUInt16LE(end + 10);
  const dirSize = buf.readUInt32LE(end + 12);
  let p = buf.readUInt32LE(end + 16);
  assert.equal(p + dirSize, end, 'central directory right before its end record');
  const entries = new Map();
  for (let i = 0; i < count; i++) {
    assert.equal(buf.readUInt32LE(p), 0x02014b50, 'central header');
    const method = buf.readUInt16LE(p + 10);
    const crc = buf.readUInt32LE(p + 16);
    const packedSize = buf.readUInt32LE(p + 20);
    const size = buf.readUInt32LE(p + 24);
    const nameLength = buf.readUInt16LE(p + 28);
    const extra = buf.readUInt16LE(p + 30);
    const comment = buf.readUInt16LE(p + 32);
    const local = buf.readUInt32LE(p + 42);
    const name = buf.toString('utf8', p + 46, p + 46 + nameLength);
    assert.equal(buf.readUInt32LE(local), 0x04034b50, 'local header');
    assert.equal(buf.toString('utf8', local + 30, local + 30 + buf.readUInt16LE(local + 26)), name, 'local name');
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const packed = buf.subarray(start, start + packedSize);
    assert.ok([0, 8].includes(method), `${name}: stored or deflated`);
    const data = method === 8 ? zlib.inflateRawSync(packed) : packed;
    assert.equal(data.length, size, `${name} size`);
    assert.equal(crc32([data]), crc, `${name} CRC`);
    entries.set(name, { method, data });
    p += 46 + nameLength + extra + comment;
  }
  return entries;
}

module.exports = { parseGlb, checkGlb, readZip };
