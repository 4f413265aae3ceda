'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('zlib');
const h = require('../test_support/harness');
const { crc32 } = require('../src/png');
const { parseGlb, readZip } = require('../test_support/model_check');
const { ARTICLES, MODEL_FORMATS } = require('../src/catalogue');

const ROOM_TYPES = ['LivingRoom', 'Bedroom', 'Kids', 'Kitchen', 'other'];
const ARTICLE_FIELDS = 'id name price description imageArticle ArArticle colors collection StoreOwner { id }';
const STORE_FIELDS = 'id name description image phone location emailStore latStore lonStore';
const isAbsoluteUrl = (text) => /^https?:\/\/[^/]+\//.test(text);

/** Decodes an 8-bit RGBA PNG, checking every chunk's CRC; returns {width, height, pixels}. */
function decodePng(buf) {
  assert.deepEqual([...buf.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  let offset = 8;
  let ihdr;
  const idat = [];
  for (;;) {
    const length = buf.readUInt32BE(offset);
    const type = buf.toString('ascii', offset + 4, offset + 8);
    const data = buf.subarray(offset + 8, offset + 8 + length);
    assert.equal(buf.readUInt32BE(offset + 8 + length), crc32([buf.subarray(offset + 4, offset + 8), data]), `CRC of ${type}`);
    offset += 12 + length;
    if (type === 'IHDR') ihdr = data;
    if (type === 'IDAT') idat.push(data);
    if (type === 'IEND') break;
  }
  assert.equal(offset, buf.length);
  const width = ihdr.readUInt32BE(0);
  const height = ihdr.readUInt32BE(4);
  assert.deepEqual([ihdr[8], ihdr[9]], [8, 6], '8-bit RGBA');
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  assert.equal(raw.length, height * (stride + 1));
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const left = x >= 4 ? pixels[y * stride + x - 4] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      };
      const predictor = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      assert.ok(predictor !== undefined, `filter ${filter}`);
      pixels[y * stride + x] = (v + predictor) & 0xff;
    }
  }
  return { width, height, pixels };
}

describe('demo catalogue', () => {
  let server;
  let articles;
  const query = async (text, token) => {
    const res = await h.graphql(server, text, { token });
    assert.equal(res.status, 200, res.text);
    assert.equal(res.json.errors, undefined, res.text);
    return res.json.data;
  };
  before(async () => {
    server = await h.startServer();
    articles = (await query(`query MainArticles { ArticlesRand { ${ARTICLE_FIELDS} } }`)).ArticlesRand;
  });
  after(() => server.stop());

  it('is seeded with stores and articles in every room type', async () => {
    const stores = (await query(`query { stors { ${STORE_FIELDS} } }`)).stors;
    assert.ok(stores.length >= 8);
    for (const s of stores) {
      for (const field of ['name', 'description', 'location', 'phone', 'emailStore']) assert.ok(s[field].length > 0, field);
      assert.ok(isAbsoluteUrl(s.image));
      assert.ok(Math.abs(Number(s.latStore)) > 0 && Math.abs(Number(s.lonStore)) > 0);
    }
    assert.ok(articles.length >= 60);
    const storeIds = new Set(stores.map((s) => s.id));
    for (const a of articles) {
      assert.equal(typeof a.id, 'string');
      assert.equal(typeof a.price, 'string');
      assert.ok(a.imageArticle.length >= 1 && a.imageArticle.length <= 3, `${a.name} has 1 to 3 pictures`);
      assert.ok(a.imageArticle.every(isAbsoluteUrl));
      assert.ok(storeIds.has(a.StoreOwner.id));
    }
    for (const room of ROOM_TYPES) {
      const inRoom = (await query(`query FilterArticles { FilterAricle(collection: ${h.str(room)}) { ${ARTICLE_FIELDS} } }`)).FilterAricle;
      assert.ok(inRoom.length > 0, room);
      assert.ok(inRoom.every((a) => a.collection === room));
      assert.equal(inRoom.length, articles.filter((a) => a.collection === room).length);
    }
    assert.deepEqual((await query('query { FilterAricle(collection: "Garage") { id } }')).FilterAricle, []);
    const withoutModel = articles.filter((a) => !isAbsoluteUrl(a.ArArticle));
    assert.ok(withoutModel.length >= 1);
    assert.ok(articles.filter((a) => a.ArArticle.endsWith('.glb')).length > articles.length / 2);
  });

  it('shuffles the feed', async () => {
    const again = (await query('query { ArticlesRand { id } }')).ArticlesRand.map((a) => a.id);
    assert.deepEqual([...again].sort(), articles.map((a) => a.id).sort());
    assert.notDeepEqual(again, articles.map((a) => a.id));
  });

  it('lists one store and its articles of a room type', async () => {
    const some = articles[0];
    const [store] = (await query(`query GetOneStore { OneStore(id: ${h.str(some.StoreOwner.id)}) { ${STORE_FIELDS} } }`)).OneStore;
    assert.equal(store.id, some.StoreOwner.id);
    assert.deepEqual((await query('query { OneStore(id: "99999") { id } }')).OneStore, []);
    const inStore = (await query(`query StoreRoomArticles { Articles(id: ${h.str(store.id)}, collection: ${h.str(some.collection)}) { ${ARTICLE_FIELDS} } }`)).Articles;
    assert.ok(inStore.some((a) => a.id === some.id));
    assert.ok(inStore.every((a) => a.StoreOwner.id === store.id && a.collection === some.collection));
  });

  it('serves every picture as a 512x512 PNG, some with transparency', async () => {
    let transparent = 0;
    const urls = [...new Set(articles.flatMap((a) => a.imageArticle))];
    for (const url of urls.slice(0, 12)) {
      const res = await h.request(url);
      assert.equal(res.status, 200, url);
      assert.equal(res.headers['content-type'], 'image/png');
      const png = decodePng(res.body);
      assert.deepEqual([png.width, png.height], [512, 512]);
      if (png.pixels.some((v, i) => i % 4 === 3 && v < 255)) transparent += 1;
    }
    assert.ok(transparent > 0);
  });

  it('serves each article its model: GLB files, bundles and one broken file', async () => {
    const formats = new Map(ARTICLES.map((a) => [a[1], MODEL_FORMATS[a[1]] || 'glb']));
    const seen = new Set();
    for (const article of articles.filter((a) => isAbsoluteUrl(a.ArArticle))) {
      const format = formats.get(article.name);
      seen.add(format);
      assert.ok(article.ArArticle.endsWith(format === 'bundle' ? '.bundle' : '.glb'), `${article.name}: ${article.ArArticle}`);
      const res = await h.request(article.ArArticle);
      assert.equal(res.status, 200, article.ArArticle);
      assert.equal(res.headers['content-type'], format === 'bundle' ? 'application/zip' : 'model/gltf-binary');
      assert.equal(Number(res.headers['content-length']), res.body.length);
      if (format === 'bundle') {
        const manifest = JSON.parse(readZip(res.body).get('manifest.json').data);
        assert.equal(manifest.format, 'habitaro-bundle');
      } else if (format === 'broken') {
        assert.throws(() => parseGlb(res.body));
      } else {
        const { json } = parseGlb(res.body);
        assert.equal(json.nodes[0].name, article.name);
      }
    }
    assert.deepEqual([...seen].sort(), ['broken', 'bundle', 'draco', 'glb', 'meshopt']);
    const again = await h.request(articles.find((a) => a.ArArticle.endsWith('.glb')).ArArticle, { method: 'HEAD' });
    assert.equal(again.status, 200);
    assert.equal(again.body.length, 0);
  });

  it('orders stores by distance and filters them by a search text', async () => {
    const stors = async (args) =>
      (await query(`query storesQuery { stors${args ? `(${args})` : ''} { id name description location latStore lonStore } }`)).stors;
    const all = await stors('');
    const byId = [...all].sort((a, b) => Number(a.id) - Number(b.id));
    for (const target of [all[0], all[all.length - 1]]) {
      const near = await stors(`lonUser: ${h.str(target.lonStore)}, latUser: ${h.str(target.latStore)}`);
      assert.equal(near[0].id, target.id);
      assert.equal(near.length, all.length);
    }
    const west = await stors('lonUser: "-7.7", latUser: "33.59"');
    const lon = west.map((s) => Number(s.lonStore));
    assert.ok(lon[0] < lon[lon.length - 1], 'west of the city, the most western store comes first');
    for (const junk of ['lonUser: "abc", latUser: "33.5"', 'lonUser: "", latUser: ""', 'lonUser: "-7.5", latUser: "95"']) {
      assert.deepEqual((await stors(junk)).map((s) => s.id), byId.map((s) => s.id), junk);
    }

    const search = (text) => stors(`search: ${h.str(text)}, lonUser: "-7.589843", latUser: "33.57"`);
    const sample = all[3];
    const word = sample.location.split(',')[0].toUpperCase();
    assert.ok((await search(word)).some((s) => s.id === sample.id), 'case-insensitive match in the address');
    const inName = await search(sample.name.slice(2, 8).toLowerCase());
    assert.ok(inName.length > 0 && inName.some((s) => s.id === sample.id));
    assert.ok((await search('sofas')).every((s) => `${s.name} ${s.description} ${s.location}`.toLowerCase().includes('sofas')));
    assert.deepEqual(await search('no such "store" \\ anywhere'), []);
    assert.equal((await search('')).length, all.length);
  });

  it('puts stores without a position last', async () => {
    const seller = await h.signIn(server, h.SELLER);
    const added = await query(
      'mutation { addStore(name: "Pop-up Market", description: "Weekend stand", emailStore: "", location: "Somewhere", latStore: "", lonStore: "n/a", ownerId: "1", phone: "") { success errors store { id latStore } } }',
      seller.token,
    );
    assert.equal(added.addStore.success, true);
    const near = (await query('query { stors(lonUser: "-7.62", latUser: "33.58") { id } }')).stors;
    assert.equal(near[near.length - 1].id, added.addStore.store.id);
  });
});
