'use strict';
// SQLite (compiled to WebAssembly) kept in memory and written to its file after every change.
const fs = require('fs');
const path = require('path');
const initSqlJs = require('sql.js');

const SCHEMA = `
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL,
  username_key TEXT NOT NULL UNIQUE,
  full_name TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE refresh_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  expires_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE TABLE mail_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  purpose TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE stores (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  lat_text TEXT NOT NULL DEFAULT '',
  lon_text TEXT NOT NULL DEFAULT '',
  lat REAL,
  lon REAL,
  image_file TEXT
);
CREATE INDEX stores_owner ON stores (owner_id);
CREATE TABLE articles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  store_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  price TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  collection TEXT NOT NULL,
  colors_json TEXT NOT NULL DEFAULT '[]',
  model_file TEXT,
  ar_text TEXT NOT NULL DEFAULT ''
);
CREATE INDEX articles_store ON articles (store_id);
CREATE TABLE article_pictures (
  article_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  file TEXT NOT NULL,
  PRIMARY KEY (article_id, position)
);
`;

class Database {
  constructor(sql, file) {
    this.sql = sql;
    this.file = file;
  }

  /** Opens `file` when it exists (and `fresh` is false), otherwise starts an empty database. */
  static async open(file, { fresh }) {
    const SQL = await initSqlJs();
    const exists = !fresh && fs.existsSync(file);
    const sql = exists ? new SQL.Database(fs.readFileSync(file)) : new SQL.Database();
    const db = new Database(sql, file);
    db.created = !exists;
    if (db.created) sql.exec(SCHEMA);
    return db;
  }

  /** All rows of a query as objects; parameters are always bound, never spliced. */
  all(query, params = []) {
    const stmt = this.sql.prepare(query);
    try {
      stmt.bind(params);
      const rows = [];
      while (stmt.step()) rows.push(stmt.getAsObject());
      return rows;
    } finally {
      stmt.free();
    }
  }

  get(query, params = []) {
    return this.all(query, params)[0] || null;
  }

  /** Runs a statement; returns the id of the inserted row for inserts. */
  run(query, params = []) {
    this.sql.run(query, params);
    const changes = this.sql.getRowsModified();
    const [id] = this.sql.exec('SELECT last_insert_rowid()')[0].values[0];
    return { id, changes };
  }

  /** Runs `fn` inside one transaction and saves the file once it committed. */
  transaction(fn) {
    this.sql.exec('BEGIN');
    let result;
    try {
      result = fn();
      this.sql.exec('COMMIT');
    } catch (err) {
      this.sql.exec('ROLLBACK');
      throw err;
    }
    this.save();
    return result;
  }

  getMeta(key) {
    const row = this.get('SELECT value FROM meta WHERE key = ?', [key]);
    return row ? row.value : null;
  }

  setMeta(key, value) {
    this.run('INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value', [key, value]);
  }

  /** Writes the whole database to a temporary file beside the target and renames it over. */
  save() {
    const bytes = this.sql.export();
    fs.mkdirSync(path.dirname(this.file), { recursive: true });
    const tmp = `${this.file}.${process.pid}.tmp`;
    fs.writeFileSync(tmp, bytes);
    fs.renameSync(tmp, this.file);
  }

  close() {
    this.sql.close();
  }
}

module.exports = { Database };
