'use strict';
// Stores and articles: lookups, search by distance, and the seller's changes.
const { decodePicture } = require('./media');
const { isEmail, problem, fieldErrors } = require('./accounts');

const ROOM_TYPES = ['LivingRoom', 'Bedroom', 'Kids', 'Kitchen', 'other'];
const EARTH_RADIUS_KM = 6371.0088;

const FORBIDDEN = { nonFieldErrors: [problem('You do not own this store.', 'forbidden')] };
const NOT_YOURS = { nonFieldErrors: [problem('You do not own this article.', 'forbidden')] };
const UNAUTHENTICATED = { nonFieldErrors: [problem('Authentication required.', 'unauthenticated')] };

/** An argument as text: the empty text for none. */
const text = (value) => (value === null || value === undefined ? '' : String(value));

/** A record id from its text form; null for anything that is not a positive decimal number. */
function parseId(value) {
  const digits = text(value).trim();
  if (!/^\d{1,15}$/.test(digits)) return null;
  const id = Number(digits);
  return id > 0 ? id : null;
}

/** A latitude or longitude from text; null when empty, not a plain number, or out of range. */
function parseCoordinate(value, limit) {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/.test(text)) return null;
  const number = Number(text);
  return Number.isFinite(number) && Math.abs(number) <= limit ? number : null;
}

function distanceKm(lat1, lon1, lat2, lon2) {
  const rad = Math.PI / 180;
  const dLat = (lat2 - lat1) * rad;
  const dLon = (lon2 - lon1) * rad;
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * EARTH_RADIUS_KM * Math.asin(Math.min(1, Math.sqrt(a)));
}

function shuffle(list) {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

/** The article with the highest id moved to the front of `list`; the others keep their order. */
function newestFirst(list) {
  let newest = 0;
  list.forEach((article, index) => {
    if (article.id > list[newest].id) newest = index;
  });
  if (list.length > 1) list.unshift(...list.splice(newest, 1));
  return list;
}

class Marketplace {
  constructor(app) {
    this.app = app;
  }

  get db() {
    return this.app.db;
  }

  store(id) {
    const storeId = parseId(id);
    return storeId === null ? null : this.db.get('SELECT * FROM stores WHERE id = ?', [storeId]);
  }

  article(id) {
    const articleId = parseId(id);
    return articleId === null ? null : this.db.get('SELECT * FROM articles WHERE id = ?', [articleId]);
  }

  pictures(articleId) {
    return this.db.all('SELECT file FROM article_pictures WHERE article_id = ? ORDER BY position', [articleId]).map((r) => r.file);
  }

  /** Every article in random order, but the newest first, so a seller finds what they just published. */
  feed() {
    const all = newestFirst(shuffle(this.db.all('SELECT * FROM articles')));
    const limit = this.app.settings.feedLimit;
    return limit > 0 ? all.slice(0, limit) : all;
  }

  byRoomType(collection) {
    if (!ROOM_TYPES.includes(collection)) return [];
    return shuffle(this.db.all('SELECT * FROM articles WHERE collection = ?', [collection]));
  }

  /** A store's articles, of one room type when `collection` is given. */
  storeArticles(storeId, collection) {
    const id = parseId(storeId);
    if (id === null) return [];
    if (collection === null || collection === undefined) {
      return this.db.all('SELECT * FROM articles WHERE store_id = ? ORDER BY id', [id]);
    }
    if (!ROOM_TYPES.includes(collection)) return [];
    return this.db.all('SELECT * FROM articles WHERE store_id = ? AND collection = ? ORDER BY id', [id, collection]);
  }

  storesOf(userId) {
    return this.db.all('SELECT * FROM stores WHERE owner_id = ? ORDER BY id', [userId]);
  }

  /**
   * Stores matching `search` (case-insensitive, in name, description or address), nearest first
   * from the given position; stores without a position come last. Without a usable position
   * they are in id order.
   */
  searchStores({ search, latUser, lonUser }) {
    const needle = typeof search === 'string' ? search.trim().toLowerCase() : '';
    let stores = this.db.all('SELECT * FROM stores ORDER BY id');
    if (needle) {
      stores = stores.filter((s) => [s.name, s.description, s.location].some((text) => text.toLowerCase().includes(needle)));
    }
    const lat = parseCoordinate(latUser, 90);
    const lon = parseCoordinate(lonUser, 180);
    if (lat === null || lon === null) return stores;
    const distance = (s) => (s.lat === null || s.lon === null ? Infinity : distanceKm(lat, lon, s.lat, s.lon));
    return stores
      .map((s) => ({ s, d: distance(s) }))
      .sort((a, b) => (a.d === b.d ? a.s.id - b.s.id : a.d < b.d ? -1 : 1))
      .map((e) => e.s);
  }

  /** Creates a store for the signed-in user; `ownerId` in the arguments is not trusted. */
  addStore(user, args) {
    if (!user) return { success: false, errors: UNAUTHENTICATED, store: null };
    const { errors, add, any } = fieldErrors();
    const name = text(args.name).trim();
    if (!name) add('name', 'This field is required.', 'required');
    const emailStore = text(args.emailStore).trim();
    if (emailStore && !isEmail(emailStore)) add('emailStore', 'Enter a valid email address.', 'invalid');
    let picture = null;
    if (text(args.image) !== '') {
      const decoded = decodePicture(args.image, this.app.settings.maxPictureBytes);
      if (decoded.error) add('image', decoded.error.message, decoded.error.code);
      else picture = decoded.bytes;
    }
    if (any()) return { success: false, errors, store: null };

    const lat = parseCoordinate(text(args.latStore), 90);
    const lon = parseCoordinate(text(args.lonStore), 180);
    const positioned = lat !== null && lon !== null;
    const imageFile = picture ? this.app.media.savePicture(picture) : null;
    const id = this.db.transaction(
      () =>
        this.db.run(
          `INSERT INTO stores (owner_id, name, description, email, phone, location, lat_text, lon_text, lat, lon, image_file)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
          [
            user.id,
            name,
            text(args.description),
            emailStore,
            text(args.phone),
            text(args.location),
            positioned ? text(args.latStore).trim() : '',
            positioned ? text(args.lonStore).trim() : '',
            positioned ? lat : null,
            positioned ? lon : null,
            imageFile,
          ],
        ).id,
    );
    return { success: true, errors: null, store: this.store(id) };
  }

  /** Adds an article to a store of the signed-in user. */
  addArticle(user, args) {
    const failed = (errors) => ({ success: false, errors, Articles: null });
    if (!user) return failed(UNAUTHENTICATED);
    const store = this.store(args.StoreOwnerId);
    if (!store || store.owner_id !== user.id) return failed(FORBIDDEN);

    const { errors, add, any } = fieldErrors();
    const name = text(args.name).trim();
    if (!name) add('name', 'This field is required.', 'required');
    if (!ROOM_TYPES.includes(args.collection)) {
      add('collection', `"${text(args.collection)}" is not a valid room type; use one of ${ROOM_TYPES.join(', ')}.`, 'invalid_choice');
    }
    const pictures = [];
    for (const entry of args.imageArticle || []) {
      const decoded = decodePicture(entry, this.app.settings.maxPictureBytes);
      if (decoded.error) add('imageArticle', decoded.error.message, decoded.error.code);
      else pictures.push(decoded.bytes);
    }
    if (any()) return failed(errors);

    const colors = (args.colors || []).filter((c) => typeof c === 'string');
    const files = pictures.map((bytes) => this.app.media.savePicture(bytes));
    const id = this.db.transaction(() => {
      const articleId = this.db.run(
        `INSERT INTO articles (store_id, name, price, description, collection, colors_json, model_file, ar_text)
         VALUES (?, ?, ?, ?, ?, ?, NULL, ?)`,
        [store.id, name, text(args.price), text(args.description), args.collection, JSON.stringify(colors), text(args.ArArticle)],
      ).id;
      files.forEach((file, position) =>
        this.db.run('INSERT INTO article_pictures (article_id, position, file) VALUES (?, ?, ?)', [articleId, position, file]),
      );
      return articleId;
    });
    return { success: true, errors: null, Articles: this.article(id) };
  }

  /** Deletes an article of the signed-in user's stores, with its uploaded pictures. */
  deleteArticle(user, id) {
    if (!user) return { ok: false, errors: UNAUTHENTICATED };
    const article = this.article(id);
    const store = article ? this.store(article.store_id) : null;
    if (!store || store.owner_id !== user.id) return { ok: false, errors: NOT_YOURS };
    const files = this.pictures(article.id);
    this.db.transaction(() => {
      this.db.run('DELETE FROM article_pictures WHERE article_id = ?', [article.id]);
      this.db.run('DELETE FROM articles WHERE id = ?', [article.id]);
    });
    for (const file of files) if (!file.startsWith('seed-')) this.app.media.removePicture(file);
    return { ok: true, errors: null };
  }
}

module.exports = { Marketplace, ROOM_TYPES, parseCoordinate, distanceKm };
