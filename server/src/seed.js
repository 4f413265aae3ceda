'use strict';
// Fills a new database with the demo catalogue, writes its pictures and names its models (which
// are built when first asked for).
const fs = require('fs');
const path = require('path');
const { COLOURS, WOODS, STORES, ARTICLES, ARTICLE_WITHOUT_MODEL, MODEL_FORMATS } = require('./catalogue');
const { drawFurniture, drawStoreFront } = require('./illustrations');

// How many pictures the i-th article has (1 to 3).
const pictureCount = (i) => [2, 1, 3, 2, 1][i % 5];

function articlePalette(article, store) {
  const [body, second] = article[5];
  const woodName = WOODS.has(second) && second !== 'black' ? second : 'oak';
  return {
    body: COLOURS[body],
    wood: COLOURS[woodName],
    woodName,
    accent: COLOURS[store.colours[1]],
    metalFrame: second === 'black',
  };
}

function storePalette(store) {
  return { body: COLOURS[store.colours[0]], accent: COLOURS[store.colours[1]], wood: COLOURS[store.colours[2]] };
}

const modelFormat = (article) => MODEL_FORMATS[article[1]] || 'glb';

/** The model file of the i-th article: a bundle or a GLB (null for the article without one). */
function seedModelFile(i) {
  const article = ARTICLES[i];
  if (article[1] === ARTICLE_WITHOUT_MODEL) return null;
  return modelFormat(article) === 'bundle' ? `seed-bundle-${i + 1}.bundle` : `seed-model-${i + 1}.glb`;
}

/** Registers the model of every article in a ModelCatalogue, under its file name. */
function defineSeedModels(catalogue) {
  ARTICLES.forEach((article, i) => {
    const file = seedModelFile(i);
    if (!file) return;
    const spec = { kind: article[2], name: article[1], palette: articlePalette(article, STORES[article[0]]) };
    catalogue.define(file, spec, modelFormat(article));
  });
}

/** Every picture of the demo catalogue as {folder, name, make()}. */
function seedAssets() {
  const assets = [];
  STORES.forEach((store, s) => {
    assets.push({ folder: 'media', name: `seed-store-${s + 1}.png`, make: () => drawStoreFront(storePalette(store), s) });
  });
  ARTICLES.forEach((article, i) => {
    const palette = articlePalette(article, STORES[article[0]]);
    for (let n = 0; n < pictureCount(i); n++) {
      assets.push({ folder: 'media', name: `seed-article-${i + 1}-${n + 1}.png`, make: () => drawFurniture(article[2], palette, n, i) });
    }
  });
  return assets;
}

/** Writes the generated files that are missing (all of them on a new data folder). */
function writeSeedAssets(dataDir) {
  let written = 0;
  for (const asset of seedAssets()) {
    const file = path.join(dataDir, asset.folder, asset.name);
    if (fs.existsSync(file)) continue;
    const tmp = `${file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, asset.make());
    fs.renameSync(tmp, file);
    written += 1;
  }
  return written;
}

/** Inserts the demo stores (owned by `sellerId`) and their articles. */
function seedCatalogue(db, sellerId) {
  db.transaction(() => {
    const storeIds = STORES.map(
      (store, s) =>
        db.run(
          `INSERT INTO stores (owner_id, name, description, email, phone, location, lat_text, lon_text, lat, lon, image_file)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
          [sellerId, store.name, store.description, store.email, store.phone, store.location, store.lat, store.lon,
            Number(store.lat), Number(store.lon), `seed-store-${s + 1}.png`],
        ).id,
    );
    ARTICLES.forEach((article, i) => {
      const [storeIndex, name, , collection, price, colours, description] = article;
      const modelFile = seedModelFile(i);
      const id = db.run(
        `INSERT INTO articles (store_id, name, price, description, collection, colors_json, model_file, ar_text)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        [storeIds[storeIndex], name, price, description, collection, JSON.stringify([...new Set(colours)]),
          modelFile, modelFile ? '' : 'ar'],
      ).id;
      for (let n = 0; n < pictureCount(i); n++) {
        db.run('INSERT INTO article_pictures (article_id, position, file) VALUES (?, ?, ?)', [id, n, `seed-article-${i + 1}-${n + 1}.png`]);
      }
    });
    db.setMeta('seeded', new Date().toISOString());
  });
  return { stores: STORES.length, articles: ARTICLES.length };
}

module.exports = { seedCatalogue, writeSeedAssets, seedAssets, defineSeedModels, seedModelFile };
