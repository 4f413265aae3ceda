'use strict';
// Writes a mesh's vertex and index data into a GltfWriter in one of three forms: plain float
// accessors, a Draco-compressed primitive (KHR_draco_mesh_compression), or meshopt-compressed
// views (EXT_meshopt_compression) of quantized attributes (KHR_mesh_quantization).
const { GL, bytesOf } = require('./glb');
const { tangents } = require('./geometry');

function minMax(values, components) {
  const min = new Array(components).fill(Infinity);
  const max = new Array(components).fill(-Infinity);
  for (let i = 0; i < values.length; i++) {
    const c = i % components;
    if (values[i] < min[c]) min[c] = values[i];
    if (values[i] > max[c]) max[c] = values[i];
  }
  return { min, max };
}

const indexType = (vertexCount) => (vertexCount > 0xffff ? GL.UNSIGNED_INT : GL.UNSIGNED_SHORT);

/**
 * Float positions, normals, and for a `textured` material tangents and texture coordinates; 16- or
 * 32-bit indices.
 */
function writePlain(writer, mesh, textured) {
  const count = mesh.vertexCount;
  const attribute = (typed, type, extra = {}) =>
    writer.accessor({ bufferView: writer.view(bytesOf(typed), { target: GL.ARRAY_BUFFER }), componentType: GL.FLOAT, count, type, ...extra });
  const positions = new Float32Array(mesh.positions);
  const attributes = {
    POSITION: attribute(positions, 'VEC3', minMax(positions, 3)),
    NORMAL: attribute(new Float32Array(mesh.normals), 'VEC3'),
  };
  if (textured) {
    attributes.TANGENT = attribute(tangents(mesh), 'VEC4');
    attributes.TEXCOORD_0 = attribute(new Float32Array(mesh.uvs), 'VEC2');
  }
  const wide = indexType(count) === GL.UNSIGNED_INT;
  const indexArray = wide ? new Uint32Array(mesh.indices) : new Uint16Array(mesh.indices);
  const indices = writer.accessor({
    bufferView: writer.view(bytesOf(indexArray), { target: GL.ELEMENT_ARRAY_BUFFER }),
    componentType: indexType(count),
    count: indexArray.length,
    type: 'SCALAR',
  });
  return { attributes, indices };
}

/**
 * Draco: positions (14 bits), normals (10) and for a `textured` material texture coordinates (12);
 * no tangents (a loader derives them). Draco may merge and reorder vertices, so the accessors take
 * their counts and bounds from decoding the result.
 */
function writeDraco(writer, mesh, textured, { encoderModule, decoderModule }) {
  const E = encoderModule;
  const builder = new E.MeshBuilder();
  const source = new E.Mesh();
  const encoder = new E.Encoder();
  const encoded = new E.DracoInt8Array();
  let bytes;
  const ids = {};
  try {
    builder.AddFacesToMesh(source, mesh.triangleCount, new Uint32Array(mesh.indices));
    ids.POSITION = builder.AddFloatAttributeToMesh(source, E.POSITION, mesh.vertexCount, 3, new Float32Array(mesh.positions));
    ids.NORMAL = builder.AddFloatAttributeToMesh(source, E.NORMAL, mesh.vertexCount, 3, new Float32Array(mesh.normals));
    if (textured) ids.TEXCOORD_0 = builder.AddFloatAttributeToMesh(source, E.TEX_COORD, mesh.vertexCount, 2, new Float32Array(mesh.uvs));
    encoder.SetAttributeQuantization(E.POSITION, 14);
    encoder.SetAttributeQuantization(E.NORMAL, 10);
    encoder.SetAttributeQuantization(E.TEX_COORD, 12);
    encoder.SetEncodingMethod(E.MESH_EDGEBREAKER_ENCODING);
    const length = encoder.EncodeMeshToDracoBuffer(source, encoded);
    if (length <= 0) throw new Error('Draco encoding failed');
    bytes = new Uint8Array(length);
    for (let i = 0; i < length; i++) bytes[i] = encoded.GetValue(i) & 0xff;
  } finally {
    for (const object of [encoded, encoder, source, builder]) E.destroy(object);
  }
  const decoded = decodeDraco(decoderModule, bytes, ids.POSITION);
  const accessor = (type, extra = {}) => writer.accessor({ componentType: GL.FLOAT, count: decoded.points, type, ...extra });
  const attributes = {
    POSITION: accessor('VEC3', minMax(decoded.positions, 3)),
    NORMAL: accessor('VEC3'),
  };
  if (textured) attributes.TEXCOORD_0 = accessor('VEC2');
  const indices = writer.accessor({ componentType: indexType(decoded.points), count: decoded.faces * 3, type: 'SCALAR' });
  writer.useExtension('KHR_draco_mesh_compression', true);
  return { attributes, indices, extensions: { KHR_draco_mesh_compression: { bufferView: writer.view(bytes), attributes: ids } } };
}

/** Decodes a Draco mesh: its point and face counts and the positions of the attribute `positionId`. */
function decodeDraco(D, bytes, positionId) {
  const decoder = new D.Decoder();
  const mesh = new D.Mesh();
  const values = new D.DracoFloat32Array();
  try {
    const status = decoder.DecodeArrayToMesh(new Int8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), bytes.byteLength, mesh);
    if (!status.ok()) throw new Error(`Draco decoding failed: ${status.error_msg()}`);
    const attribute = decoder.GetAttributeByUniqueId(mesh, positionId);
    decoder.GetAttributeFloatForAllPoints(mesh, attribute, values);
    const positions = new Float32Array(values.size());
    for (let i = 0; i < positions.length; i++) positions[i] = values.GetValue(i);
    return { points: mesh.num_points(), faces: mesh.num_faces(), positions };
  } finally {
    for (const object of [values, mesh, decoder]) D.destroy(object);
  }
}

/**
 * How positions become 16-bit integers for one model: q = round((p - offset) / scale), undone by
 * the node's translation (offset) and uniform scale. Uniform, so normals stay right.
 */
function quantization(meshes) {
  const all = meshes.map((m) => minMax(m.positions, 3));
  const min = [0, 1, 2].map((c) => Math.min(...all.map((b) => b.min[c])));
  const max = [0, 1, 2].map((c) => Math.max(...all.map((b) => b.max[c])));
  const offset = min.map((v, c) => (v + max[c]) / 2);
  const half = Math.max(...max.map((v, c) => v - offset[c]));
  return { offset, scale: half / 32767 };
}

/**
 * meshopt: vertices reordered for the vertex cache, attributes quantized (positions to SHORT,
 * normals and tangents to normalized BYTE, texture coordinates kept as floats) and each stream
 * compressed; the uncompressed views live in a buffer without bytes that the decoder fills.
 * Tangents and texture coordinates only for a `textured` material.
 */
function writeMeshopt(writer, mesh, textured, encoder, { offset, scale }, fallback) {
  const indexData = new Uint32Array(mesh.indices);
  const [remap, count] = encoder.reorderMesh(indexData, true, false);
  const tangent = tangents(mesh);
  const positions = new Int16Array(count * 4);
  const normals = new Int8Array(count * 4);
  const tangentsOut = new Int8Array(count * 4);
  const uvs = new Float32Array(count * 2);
  const snorm8 = (v) => Math.max(-127, Math.min(127, Math.round(v * 127)));
  for (let old = 0; old < mesh.vertexCount; old++) {
    const v = remap[old];
    if (v === 0xffffffff) continue; // unused vertex
    for (let c = 0; c < 3; c++) {
      positions[v * 4 + c] = Math.round((mesh.positions[old * 3 + c] - offset[c]) / scale);
      normals[v * 4 + c] = snorm8(mesh.normals[old * 3 + c]);
      tangentsOut[v * 4 + c] = snorm8(tangent[old * 4 + c]);
    }
    tangentsOut[v * 4 + 3] = tangent[old * 4 + 3] < 0 ? -127 : 127;
    uvs[v * 2] = mesh.uvs[old * 2];
    uvs[v * 2 + 1] = mesh.uvs[old * 2 + 1];
  }
  const compressedView = (typed, stride, elements, mode, target) => {
    const data = new Uint8Array(typed.buffer, typed.byteOffset, typed.byteLength);
    const packed = encoder.encodeGltfBuffer(data, elements, stride, mode);
    const where = writer.append(packed);
    const ext = { buffer: 0, byteOffset: where.byteOffset, byteLength: where.byteLength, byteStride: stride, count: elements, mode };
    const extra = { target, extensions: { EXT_meshopt_compression: ext } };
    if (mode === 'ATTRIBUTES') extra.byteStride = stride;
    return writer.virtualView(fallback, data.byteLength, extra);
  };
  const attribute = (typed, stride, componentType, type, extra = {}) =>
    writer.accessor({ bufferView: compressedView(typed, stride, count, 'ATTRIBUTES', GL.ARRAY_BUFFER), componentType, count, type, ...extra });
  const positionBounds = minMax(
    positions.filter((_, i) => i % 4 !== 3),
    3,
  );
  const attributes = {
    POSITION: attribute(positions, 8, GL.SHORT, 'VEC3', positionBounds),
    NORMAL: attribute(normals, 4, GL.BYTE, 'VEC3', { normalized: true }),
  };
  if (textured) {
    attributes.TANGENT = attribute(tangentsOut, 4, GL.BYTE, 'VEC4', { normalized: true });
    attributes.TEXCOORD_0 = attribute(uvs, 8, GL.FLOAT, 'VEC2');
  }
  const wide = indexType(count) === GL.UNSIGNED_INT;
  const indexArray = wide ? indexData : new Uint16Array(indexData);
  const indices = writer.accessor({
    bufferView: compressedView(indexArray, wide ? 4 : 2, indexArray.length, 'TRIANGLES', GL.ELEMENT_ARRAY_BUFFER),
    componentType: indexType(count),
    count: indexArray.length,
    type: 'SCALAR',
  });
  return { attributes, indices };
}

module.exports = { writePlain, writeDraco, writeMeshopt, quantization };
