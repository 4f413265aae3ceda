'use strict';
// The generated models, built in this process (no server): every GLB checked from end to end,
// compressed ones decoded back, bundles unpacked, the broken file refused.
const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('zlib');
const { checkGlb, parseGlb, readZip } = require('../test_support/model_check');
const { ModelCatalogue } = require('../src/models');
const { defineSeedModels } = require('../src/seed');
const { buildPiece } = require('../src/furniture');
const { roundedBox, roundedCylinder, torus, tangents } = require('../src/geometry');
const { writeZip } = require('../src/zip');

const MAX_BYTES = 3 * 1024 * 1024;
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

describe('generated models', () => {
  const catalogue = new ModelCatalogue();
  defineSeedModels(catalogue);
  const named = (format) => catalogue.names().filter((n) => catalogue.format(n) === format);
  const checked = new Map(); // name -> checkGlb result
  const trianglesOf = (name, detail) => {
    const spec = catalogue.spec(name);
    const meshes = buildPiece(spec.kind, { name: spec.name, metalFrame: spec.palette.metalFrame, detail });
    return [...meshes.values()].reduce((sum, m) => sum + m.triangleCount, 0);
  };

  before(async () => {
    for (const name of [...named('glb'), ...named('draco'), ...named('meshopt')]) {
      const bytes = await catalogue.get(name);
      assert.ok(bytes.length < MAX_BYTES, `${name}: ${bytes.length} bytes`);
      checked.set(name, await checkGlb(bytes));
    }
  });

  it('delivers every kind of model somewhere in the catalogue', () => {
    for (const format of ['glb', 'draco', 'meshopt', 'bundle']) assert.ok(named(format).length >= 2, format);
    assert.equal(named('broken').length, 1);
  });

  it('makes valid GLB files of 10k to 150k triangles with textured wood, fabric, metal and glass', () => {
    const materials = new Set();
    for (const [name, model] of checked) {
      assert.ok(model.triangles >= 10000 && model.triangles <= 150000, `${name}: ${model.triangles} triangles`);
      for (const material of model.json.materials) {
        materials.add(material.name);
        const pbr = material.pbrMetallicRoughness;
        if (material.name === 'glass') {
          assert.equal(material.alphaMode, 'BLEND');
          assert.ok(pbr.baseColorFactor[3] < 0.5);
        } else if (material.name !== 'mirror') {
          assert.ok(material.normalTexture && pbr.metallicRoughnessTexture, `${name}/${material.name} maps`);
          if (material.name !== 'painted wood') assert.ok(pbr.baseColorTexture, `${name}/${material.name} colour map`);
        }
      }
      // Textures are embedded once however many materials use them.
      const views = model.json.images.map((i) => i.bufferView);
      assert.equal(new Set(views).size, views.length);
    }
    for (const expected of ['wood', 'painted wood', 'fabric', 'linen', 'steel', 'brass', 'powder-coated steel', 'glass', 'mirror']) {
      assert.ok(materials.has(expected), expected);
    }
  });

  it('uses plain float accessors, with tangents where a normal map needs them, and 16-bit indices in the uncompressed files', () => {
    const indexTypes = new Set();
    for (const name of named('glb')) {
      const { json } = checked.get(name);
      assert.deepEqual(json.extensionsRequired, undefined);
      for (const primitive of json.meshes[0].primitives) {
        const textured = json.materials[primitive.material].normalTexture !== undefined;
        const expected = textured ? ['NORMAL', 'POSITION', 'TANGENT', 'TEXCOORD_0'] : ['NORMAL', 'POSITION'];
        assert.deepEqual(Object.keys(primitive.attributes).sort(), expected);
        indexTypes.add(json.accessors[primitive.indices].componentType);
      }
      assert.equal(checked.get(name).triangles, trianglesOf(name, 1));
    }
    assert.deepEqual([...indexTypes].sort(), [5123]);
  });

  it('Draco files decode to the counts their accessors declare and keep every triangle', () => {
    for (const name of named('draco')) {
      const model = checked.get(name);
      assert.deepEqual(model.json.extensionsRequired, ['KHR_draco_mesh_compression']);
      assert.ok(model.primitives.every((p) => p.draco));
      assert.equal(model.triangles, trianglesOf(name, 2), name);
      assert.ok(model.vertices < model.triangles, `${name}: vertices are shared`);
    }
  });

  it('meshopt files decode to quantized attributes and keep every triangle and vertex', () => {
    const wide = [];
    for (const name of named('meshopt')) {
      const { json, triangles, vertices } = checked.get(name);
      assert.deepEqual([...json.extensionsRequired].sort(), ['EXT_meshopt_compression', 'KHR_mesh_quantization']);
      assert.equal(json.buffers.length, 2);
      assert.equal(json.buffers[1].uri, undefined);
      const spec = catalogue.spec(name);
      const meshes = buildPiece(spec.kind, { name: spec.name, metalFrame: spec.palette.metalFrame, detail: 2 });
      assert.equal(triangles, trianglesOf(name, 2));
      // Vertices no triangle uses are dropped.
      assert.equal(vertices, [...meshes.values()].reduce((sum, m) => sum + new Set(m.indices).size, 0));
      const node = json.nodes[0];
      assert.ok(node.scale[0] > 0 && node.scale[0] === node.scale[1] && node.scale[1] === node.scale[2], 'uniform dequantizing scale');
      for (const primitive of json.meshes[0].primitives) {
        assert.equal(json.accessors[primitive.attributes.POSITION].componentType, 5122);
        assert.equal(json.accessors[primitive.attributes.NORMAL].normalized, true);
        if (json.accessors[primitive.indices].componentType === 5125) wide.push(name);
      }
    }
    assert.ok(wide.length > 0, 'some primitive needs 32-bit indices');
  });

  it('packs bundles with the material first and the prefab second, entries stored and deflated', async () => {
    for (const name of named('bundle')) {
      const entries = readZip(await catalogue.get(name));
      const manifest = JSON.parse(entries.get('manifest.json').data);
      assert.equal(manifest.format, 'habitaro-bundle');
      assert.equal(manifest.version, 1);
      assert.deepEqual(manifest.assets.map((a) => a.kind), ['material', 'prefab', 'texture']);
      assert.ok(manifest.assets[0].name.endsWith('.mat') && manifest.assets[1].name.endsWith('.prefab'));
      for (const asset of manifest.assets) {
        assert.ok(!asset.file.startsWith('/') && !asset.file.split('/').includes('..'), asset.file);
        assert.ok(entries.has(asset.file), asset.file);
      }
      const file = (i) => entries.get(manifest.assets[i].file);
      assert.equal(typeof JSON.parse(file(0).data).pbrMetallicRoughness, 'object');
      const prefab = await checkGlb(file(1).data);
      assert.ok(prefab.triangles >= 10000);
      assert.ok(file(2).data.subarray(0, 8).equals(PNG_SIGNATURE));
      assert.deepEqual(new Set([...entries.values()].map((e) => e.method)), new Set([0, 8]));
    }
  });

  it('makes one model that is not a valid GLB: a file cut short', async () => {
    const [name] = named('broken');
    const bytes = await catalogue.get(name);
    assert.equal(bytes.readUInt32LE(0), 0x46546c67, 'it still looks like a GLB at first');
    assert.throws(() => parseGlb(bytes), /declared length/);
  });

  it('builds each model once and hands out the same bytes afterwards', async () => {
    const [name] = named('glb');
    assert.equal(await catalogue.get(name), await catalogue.get(name));
  });
});

describe('tangents', () => {
  it('run along U, with the bitangent cross(normal, tangent) * w pointing towards smaller V', () => {
    const shapes = {
      box: roundedBox(0.8, 0.3, 0.5, { radius: 0.05, bulge: 0.02 }),
      cylinder: roundedCylinder(0.03, 0.7, { radiusTop: 0.02 }),
      torus: torus(0.2, 0.02),
    };
    for (const [name, mesh] of Object.entries(shapes)) {
      const t = tangents(mesh);
      const P = (i) => mesh.positions.slice(i * 3, i * 3 + 3);
      const UV = (i) => mesh.uvs.slice(i * 2, i * 2 + 2);
      const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
      let checkedTriangles = 0;
      for (let k = 0; k < mesh.indices.length; k += 3) {
        const [a, b, c] = mesh.indices.slice(k, k + 3);
        const e1 = P(b).map((v, i) => v - P(a)[i]);
        const e2 = P(c).map((v, i) => v - P(a)[i]);
        const [du1, dv1] = UV(b).map((v, i) => v - UV(a)[i]);
        const [du2, dv2] = UV(c).map((v, i) => v - UV(a)[i]);
        const det = du1 * dv2 - du2 * dv1;
        if (Math.abs(det) < 1e-12) continue;
        const dPdu = e1.map((v, i) => (dv2 * v - dv1 * e2[i]) / det);
        const dPdv = e1.map((v, i) => (du1 * e2[i] - du2 * v) / det);
        for (const vertex of [a, b, c]) {
          const [tx, ty, tz, w] = t.slice(vertex * 4, vertex * 4 + 4);
          const n = mesh.normals.slice(vertex * 3, vertex * 3 + 3);
          assert.ok(Math.abs(Math.hypot(tx, ty, tz) - 1) < 1e-5 && Math.abs(dot([tx, ty, tz], n)) < 1e-5, `${name}: unit, across the normal`);
          const bitangent = [n[1] * tz - n[2] * ty, n[2] * tx - n[0] * tz, n[0] * ty - n[1] * tx].map((v) => v * w);
          assert.ok(dot([tx, ty, tz], dPdu) > 0, `${name}: tangent along U`);
          assert.ok(dot(bitangent, dPdv) < 0, `${name}: bitangent towards smaller V`);
        }
        checkedTriangles += 1;
      }
      assert.ok(checkedTriangles > mesh.triangleCount / 2, name);
    }
  });
});

describe('ZIP writer', () => {
  it('writes entries that read back, stored or deflated, empty or not', () => {
    const entries = [
      { name: 'manifest.json', data: Buffer.from('{"format":"habitaro-bundle"}'), deflate: true },
      { name: 'textures/a.png', data: Buffer.from(PNG_SIGNATURE), deflate: false },
      { name: 'empty.txt', data: Buffer.alloc(0), deflate: true },
      { name: 'big.bin', data: Buffer.alloc(200000, 0x5a), deflate: true },
    ];
    const zip = writeZip(entries);
    const read = readZip(zip);
    assert.deepEqual([...read.keys()], entries.map((e) => e.name));
    for (const e of entries) {
      assert.ok(read.get(e.name).data.equals(e.data), e.name);
      assert.equal(read.get(e.name).method, e.deflate ? 8 : 0);
    }
    assert.ok(zip.length < 2000, 'deflated entries are compressed');
    assert.ok(zlib.inflateRawSync(zip.subarray(30 + 'manifest.json'.length, zip.indexOf('PK', 30))).toString().includes('habitaro'));
  });

  it('refuses entry names that would leave the archive', () => {
    for (const name of ['/etc/passwd', '../up.glb', 'a/../../b', '']) {
      assert.throws(() => writeZip([{ name, data: Buffer.alloc(1) }]), /bad entry name/, name);
    }
  });
});
