'use strict';
// Writes the reference backend's demo furniture as plain GLB files into a folder: every article's
// model as the backend builds it, its compressed and bundled ones too, but without the mesh
// compression, which the reference renderer could only decode with a decoder it downloads.
//
//   node furniture.js OUT_DIR

const fs = require('fs');
const path = require('path');

const server = path.join(__dirname, '..', '..', 'server', 'src');
const { ModelCatalogue } = require(path.join(server, 'models'));
const { defineSeedModels } = require(path.join(server, 'seed'));

async function main() {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node furniture.js OUT_DIR');
    process.exit(1);
  }
  fs.mkdirSync(out, { recursive: true });
  const seeds = new ModelCatalogue();
  defineSeedModels(seeds);
  const plain = new ModelCatalogue();
  for (const name of seeds.names()) {
    const format = seeds.format(name);
    if (format === 'broken') continue;
    const file = `${name.replace(/\.(glb|bundle)$/, '')}.glb`;
    plain.define(file, seeds.spec(name), 'glb');
  }
  for (const file of plain.names()) {
    fs.writeFileSync(path.join(out, file), await plain.get(file));
    console.log(path.join(out, file));
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
