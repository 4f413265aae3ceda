'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const h = require('../test_support/harness');
const { encodePng } = require('../src/png');

const pngOf = (width, height, fill) => encodePng(width, height, Buffer.alloc(width * height * 4, fill));
const SMALL_LIMIT = 4000;
const ARTICLE_FIELDS = 'id name price description imageArticle ArArticle colors collection StoreOwner { id }';

/** The app's addArticle mutation with the given argument values. */
function addArticle(server, token, { storeId, userId, name = 'Test Lamp', collection = 'Kids', pictures = [] }) {
  return h
    .graphql(
      server,
      `mutation addArticle { AddArticles(ArArticle: "ar", colors: ["red"], StoreOwnerId: ${h.str(storeId)}, userid: ${h.str(String(userId))}, name: ${h.str(name)}, collection: ${h.str(collection)}, price: "120", description: "Soft light", imageArticle: ${JSON.stringify(pictures)}) { success errors Articles { ${ARTICLE_FIELDS} } } }`,
      { token },
    )
    .then((r) => r.json.data.AddArticles);
}

function addStore(server, token, { name = 'Riad Home', ownerId = '1', image = '', lat = '33.6', lon = '-7.6' } = {}) {
  return h
    .graphql(
      server,
      `mutation addStore { addStore(description: "Cushions and rugs", name: ${h.str(name)}, emailStore: "riad@example.com", location: "3 Rue Nationale", latStore: ${h.str(lat)}, lonStore: ${h.str(lon)}, ownerId: ${h.str(ownerId)}, phone: "+212 600 11 22 33", image: ${h.str(image)}) { success errors store { id name image latStore lonStore } } }`,
      { token },
    )
    .then((r) => r.json.data.addStore);
}

const deleteArticle = (server, token, id) =>
  h.graphql(server, `mutation DeleteMyArticle { DeletArticle(id: ${h.str(id)}) { ok } }`, { token }).then((r) => r.json.data.DeletArticle.ok);

const myStores = (server, token) =>
  h.graphql(server, `query myStoresQuery { me { pk storeSet { id name articlesSet { ${ARTICLE_FIELDS} } } } }`, { token }).then((r) => r.json.data.me);

describe('sellers', () => {
  let server;
  let seller;
  let buyer;
  let sellerStore;
  before(async () => {
    server = await h.startServer(['--max-picture-bytes', String(SMALL_LIMIT)]);
    seller = await h.signIn(server, h.SELLER);
    buyer = await h.createVerifiedUser(server, 'b.buyer@example.com');
    sellerStore = (await myStores(server, seller.token)).storeSet[0];
  });
  after(() => server.stop());

  it('refuses every change without a valid token', async () => {
    const unauthenticated = { nonFieldErrors: [{ message: 'Authentication required.', code: 'unauthenticated' }] };
    for (const token of [undefined, 'expired.or.forged']) {
      assert.deepEqual(await addStore(server, token), { success: false, errors: unauthenticated, store: null });
      const article = await addArticle(server, token, { storeId: sellerStore.id, userId: seller.user.pk });
      assert.deepEqual(article, { success: false, errors: unauthenticated, Articles: null });
      assert.equal(await deleteArticle(server, token, sellerStore.articlesSet[0].id), false);
    }
    assert.equal((await myStores(server, seller.token)).storeSet[0].articlesSet.length, sellerStore.articlesSet.length);
  });

  it('creates a store for the signed-in user whatever ownerId says, with its picture', async () => {
    const picture = pngOf(8, 8, 0x7f);
    const created = await addStore(server, buyer.token, { ownerId: String(seller.user.pk), image: picture.toString('base64') });
    assert.equal(created.success, true, JSON.stringify(created.errors));
    assert.deepEqual([created.store.latStore, created.store.lonStore], ['33.6', '-7.6']);
    assert.ok((await myStores(server, buyer.token)).storeSet.some((s) => s.id === created.store.id));
    assert.ok(!(await myStores(server, seller.token)).storeSet.some((s) => s.id === created.store.id));

    const served = await h.request(created.store.image);
    assert.equal(served.status, 200);
    assert.equal(served.headers['content-type'], 'image/png');
    assert.ok(served.body.equals(picture));
    assert.match(new URL(created.store.image).pathname, /^\/media\/[0-9a-f]{32}\.png$/);
  });

  it('checks uploaded pictures', async () => {
    const noise = encodePng(64, 64, crypto.randomBytes(64 * 64 * 4));
    assert.ok(noise.length > SMALL_LIMIT);
    const cases = [
      [Buffer.from('GIF89a not a png at all, just text').toString('base64'), 'invalid_image'],
      ['%%% not base64 %%%', 'invalid_image'],
      [noise.toString('base64'), 'too_large'],
    ];
    for (const [image, code] of cases) {
      const result = await addStore(server, buyer.token, { name: `Bad picture ${code}`, image });
      assert.equal(result.success, false);
      assert.equal(result.errors.image[0].code, code);
      const article = await addArticle(server, seller.token, { storeId: sellerStore.id, userId: seller.user.pk, pictures: [image] });
      assert.equal(article.errors.imageArticle[0].code, code);
    }
    const names = (await myStores(server, buyer.token)).storeSet.map((s) => s.name);
    assert.ok(!names.some((n) => n.startsWith('Bad picture')));
  });

  it('adds articles only to stores the signed-in user owns', async () => {
    const forbidden = { success: false, errors: { nonFieldErrors: [{ message: 'You do not own this store.', code: 'forbidden' }] }, Articles: null };
    assert.deepEqual(await addArticle(server, buyer.token, { storeId: sellerStore.id, userId: seller.user.pk }), forbidden);
    assert.deepEqual(await addArticle(server, buyer.token, { storeId: '424242', userId: buyer.user.pk }), forbidden);
    const refreshed = (await myStores(server, seller.token)).storeSet[0];
    assert.equal(refreshed.articlesSet.length, sellerStore.articlesSet.length);

    const invalidRoom = await addArticle(server, seller.token, { storeId: sellerStore.id, userId: seller.user.pk, collection: 'Garage' });
    assert.equal(invalidRoom.success, false);
    assert.equal(invalidRoom.errors.collection[0].code, 'invalid_choice');
  });

  it('publishes an article with pictures and deletes it only for its owner', async () => {
    const store = (await addStore(server, buyer.token, { name: 'Second Shop' })).store;
    const pictures = [pngOf(4, 4, 0x10), pngOf(6, 6, 0xe0)];
    const added = await addArticle(server, buyer.token, {
      storeId: store.id, userId: seller.user.pk, name: 'Cloud "Lamp"\nwith a colon: yes', pictures: pictures.map((p) => p.toString('base64')),
    });
    assert.equal(added.success, true, JSON.stringify(added.errors));
    const article = added.Articles;
    assert.equal(article.name, 'Cloud "Lamp"\nwith a colon: yes');
    assert.deepEqual([article.ArArticle, article.colors, article.collection, article.StoreOwner.id], ['ar', ['red'], 'Kids', store.id]);
    assert.equal(article.imageArticle.length, 2);
    for (const [i, url] of article.imageArticle.entries()) assert.ok((await h.request(url)).body.equals(pictures[i]));

    const listed = await h.graphql(server, `query { Articles(id: ${h.str(store.id)}, collection: "Kids") { id } }`);
    assert.deepEqual(listed.json.data.Articles, [{ id: article.id }]);
    // The newest article opens the feed, however the rest is shuffled.
    for (let i = 0; i < 3; i++) {
      assert.equal((await h.graphql(server, 'query { ArticlesRand { id } }')).json.data.ArticlesRand[0].id, article.id);
    }

    const sellersArticle = sellerStore.articlesSet[0].id;
    assert.equal(await deleteArticle(server, buyer.token, sellersArticle), false);
    assert.equal((await h.graphql(server, 'query { ArticlesRand { id } }')).json.data.ArticlesRand.filter((a) => a.id === sellersArticle).length, 1);

    assert.equal(await deleteArticle(server, seller.token, article.id), false);
    assert.equal(await deleteArticle(server, buyer.token, article.id), true);
    assert.equal(await deleteArticle(server, buyer.token, article.id), false);
    assert.equal((await h.request(article.imageArticle[0])).status, 404, 'the pictures go with the article');
    assert.deepEqual((await h.graphql(server, `query { Articles(id: ${h.str(store.id)}) { id } }`)).json.data.Articles, []);
  });

  it('serves nothing outside the media and model folders', async () => {
    const paths = [
      '/media/../main.js',
      '/media/..%2f..%2fmain.js',
      '/media/%2e%2e/package.json',
      '/media/%2Fetc%2Fpasswd',
      '/media//etc/passwd',
      '/models/../test.sqlite',
      '/models/..%2ftest.sqlite',
      '/media/seed-store-1.png/../../test.sqlite',
      '/models/seed-store-1.png',
    ];
    for (const path of paths) {
      const res = await h.request(`${server.base}${path}`);
      assert.equal(res.status, 404, path);
      assert.ok(res.body.length < 100, path);
    }
    assert.equal((await h.request(`${server.base}/media/seed-store-1.png`)).status, 200);
  });
});
