'use strict';
// 3D models of the demo articles: furniture from rounded parts with wood, fabric, metal and glass
// materials, written as plain GLB, Draco- or meshopt-compressed GLB, or an asset bundle.
const { GltfWriter } = require('./glb');
const { buildPiece } = require('./furniture');
const { textureSet, TILE_METRES } = require('./textures');
const { writePlain, writeDraco, writeMeshopt, quantization } = require('./mesh_encoding');
const { writeZip } = require('./zip');
const { parseHex } = require('./png');

const FORMATS = ['glb', 'draco', 'meshopt', 'bundle', 'broken'];

function linearColour(hex, alpha = 1) {
  // Colour factors are linear; the palette is sRGB.
  const rgb = parseHex(hex).map((c) => (c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)));
  return [...rgb.map((c) => Math.round(c * 10000) / 10000), alpha];
}

const LINEN = '#efe6d8';
const STEEL = '#c4c8cc';
const BRASS = '#d9ae5f';
const POWDER_COAT = '#2f3136';

/** The material of each role of a piece, from the article's palette. */
function materialSpecs(palette, name) {
  const brass = /brass/i.test(name);
  return {
    upholstery: { name: 'fabric', family: 'fabric', colour: palette.body },
    linen: { name: 'linen', family: 'fabric', colour: LINEN },
    wood: { name: 'wood', family: 'wood', colour: palette.wood },
    painted: { name: 'painted wood', family: 'wood', colour: palette.body, painted: true },
    metal: brass
      ? { name: 'brass', family: 'metal', colour: BRASS, metallic: 1 }
      : palette.metalFrame
        ? { name: 'powder-coated steel', family: 'metal', colour: POWDER_COAT, metallic: 0 }
        : { name: 'steel', family: 'metal', colour: STEEL, metallic: 1 },
    glass: { name: 'glass', family: null, colour: '#e8f2f6', alpha: 0.25, roughness: 0.05 },
    mirror: { name: 'mirror', family: null, colour: '#f2f2f2', metallic: 1, roughness: 0.04 },
  };
}

/** The glTF material of a spec; textures go into `writer` (each image once). */
function writeMaterial(writer, spec) {
  const pbr = {
    baseColorFactor: linearColour(spec.colour, spec.alpha ?? 1),
    metallicFactor: spec.metallic ?? (spec.family === 'metal' ? 1 : 0),
    // With textures the map gives the roughness; lacquer is a little smoother than bare wood.
    roughnessFactor: spec.family ? (spec.painted ? 0.8 : 1) : spec.roughness,
  };
  const material = { name: spec.name, pbrMetallicRoughness: pbr };
  if (spec.family) {
    const set = textureSet(spec.family);
    if (!spec.painted) pbr.baseColorTexture = { index: writer.texture(set.baseColor) };
    const orm = writer.texture(set.orm);
    pbr.metallicRoughnessTexture = { index: orm };
    material.occlusionTexture = { index: orm, strength: 0.8 };
    material.normalTexture = { index: writer.texture(set.normal), scale: 1 };
  }
  if (spec.alpha !== undefined) {
    material.alphaMode = 'BLEND';
    material.doubleSided = true;
  }
  return writer.material(material);
}

const TILES = {
  upholstery: TILE_METRES.fabric,
  linen: TILE_METRES.fabric,
  wood: TILE_METRES.wood,
  painted: TILE_METRES.wood,
  metal: TILE_METRES.metal,
  glass: 1,
  mirror: 1,
};

const once = (make) => {
  let promise = null;
  return () => (promise ??= make());
};
// The encoders load on first use, keeping them out of the server's start.
const dracoModules = once(async () => {
  const draco3d = require('draco3d');
  return { encoderModule: await draco3d.createEncoderModule({}), decoderModule: await draco3d.createDecoderModule({}) };
});
const meshoptEncoder = once(async () => {
  const { MeshoptEncoder } = await import('meshoptimizer/encoder');
  await MeshoptEncoder.ready;
  return MeshoptEncoder;
});

/**
 * The GLB of one article: `spec` {kind, name, palette}; `encoding` "glb" (float accessors with
 * tangents), "draco" or "meshopt" (both with about four times the triangles).
 */
async function buildGlb(spec, encoding = 'glb') {
  const meshes = buildPiece(spec.kind, { name: spec.name, metalFrame: spec.palette.metalFrame === true, detail: encoding === 'glb' ? 1 : 2, tiles: TILES });
  const writer = new GltfWriter(spec.name);
  const materials = materialSpecs(spec.palette, spec.name);
  let encode;
  if (encoding === 'draco') {
    const modules = await dracoModules();
    encode = (mesh, textured) => writeDraco(writer, mesh, textured, modules);
  } else if (encoding === 'meshopt') {
    const encoder = await meshoptEncoder();
    const q = quantization([...meshes.values()]);
    writer.node.translation = q.offset;
    writer.node.scale = [q.scale, q.scale, q.scale];
    writer.useExtension('EXT_meshopt_compression', true);
    writer.useExtension('KHR_mesh_quantization', true);
    const fallback = writer.virtualBuffer({ EXT_meshopt_compression: { fallback: true } });
    encode = (mesh, textured) => writeMeshopt(writer, mesh, textured, encoder, q, fallback);
  } else {
    encode = (mesh, textured) => writePlain(writer, mesh, textured);
  }
  // Opaque parts first, then the blended ones, as a renderer would sort them anyway.
  const roles = [...meshes.keys()].sort((a, b) => (a === 'glass') - (b === 'glass'));
  for (const role of roles) {
    const spec = materials[role];
    const material = writeMaterial(writer, spec);
    writer.primitive({ ...encode(meshes.get(role), Boolean(spec.family)), material, mode: 4 });
  }
  return writer.toGlb();
}

const slug = (text) =>
  text
    .normalize('NFD')
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-|-$/g, '')
    .toLowerCase();
const title = (text) => text.charAt(0).toUpperCase() + text.slice(1);

/**
 * An asset bundle: a ZIP with manifest.json, the piece as a ".prefab" GLB, its wood as a material
 * (JSON) and that material's colour texture (PNG). The material is listed first, so a reader has
 * to pick the prefab by its name.
 */
async function buildBundle(spec) {
  const glb = await buildGlb(spec, 'glb');
  const woodName = title(spec.palette.woodName || 'wood');
  const wood = materialSpecs(spec.palette, spec.name).wood;
  const texture = textureSet('wood').baseColor;
  const material = {
    name: woodName,
    pbrMetallicRoughness: { baseColorFactor: linearColour(wood.colour), metallicFactor: 0, roughnessFactor: 1 },
    baseColorTexture: 'textures/wood.png',
  };
  const base = slug(spec.name);
  const manifest = {
    format: 'habitaro-bundle',
    version: 1,
    assets: [
      { name: `${woodName}.mat`, kind: 'material', file: `materials/${slug(woodName)}.json` },
      { name: `${spec.name}.prefab`, kind: 'prefab', file: `${base}.glb` },
      { name: `${woodName}.png`, kind: 'texture', file: 'textures/wood.png' },
    ],
  };
  return writeZip([
    { name: 'manifest.json', data: Buffer.from(JSON.stringify(manifest, null, 2)), deflate: true },
    { name: manifest.assets[0].file, data: Buffer.from(JSON.stringify(material, null, 2)), deflate: true },
    { name: manifest.assets[1].file, data: glb, deflate: true },
    { name: manifest.assets[2].file, data: texture, deflate: false },
  ]);
}

/** A model that cannot load: a GLB cut off in the middle of its binary chunk, as a broken upload. */
async function buildBroken(spec) {
  const glb = await buildGlb(spec, 'glb');
  return glb.subarray(0, Math.floor(glb.length * 0.6));
}

/** The bytes of one article's model in one of FORMATS. */
function buildModel(spec, format) {
  if (format === 'bundle') return buildBundle(spec);
  if (format === 'broken') return buildBroken(spec);
  return buildGlb(spec, format);
}

/**
 * Generated models served by name: each is built on its first request and kept, so starting the
 * server costs nothing and every later request is a copy from memory.
 */
class ModelCatalogue {
  constructor() {
    this.recipes = new Map();
    this.built = new Map();
  }

  /** Registers `name` as the model of `spec` in `format`. */
  define(name, spec, format) {
    if (!FORMATS.includes(format)) throw new Error(`unknown model format ${format}`);
    this.recipes.set(name, { spec, format });
  }

  has(name) {
    return this.recipes.has(name);
  }

  format(name) {
    return this.recipes.get(name).format;
  }

  spec(name) {
    return this.recipes.get(name).spec;
  }

  names() {
    return [...this.recipes.keys()];
  }

  /** The model's bytes (a promise); a failed build is forgotten, so the next request tries again. */
  get(name) {
    if (!this.built.has(name)) {
      const { spec, format } = this.recipes.get(name);
      const promise = buildModel(spec, format);
      promise.catch(() => this.built.delete(name));
      this.built.set(name, promise);
    }
    return this.built.get(name);
  }
}

module.exports = { ModelCatalogue };
