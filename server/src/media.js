'use strict';
// Uploaded pictures: Base64 PNG text in, a file with a random name in the media folder out.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { PNG_SIGNATURE } = require('./png');

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
const DATA_URL_PREFIX = /^data:image\/png;base64,/i;

/**
 * Decodes and checks one picture. Returns {bytes} or {error: {message, code}}.
 */
function decodePicture(text, maxBytes) {
  if (typeof text !== 'string' || text.length === 0) {
    return { error: { message: 'The picture is empty.', code: 'invalid_image' } };
  }
  const compact = text.replace(DATA_URL_PREFIX, '').replace(/\s+/g, '');
  if (Math.floor((compact.length * 3) / 4) > maxBytes + 2) {
    return { error: { message: `The picture is larger than ${maxBytes} bytes.`, code: 'too_large' } };
  }
  if (!BASE64.test(compact) || compact.length % 4 === 1) {
    return { error: { message: 'The picture is not valid Base64 text.', code: 'invalid_image' } };
  }
  const bytes = Buffer.from(compact, 'base64');
  if (bytes.length > maxBytes) {
    return { error: { message: `The picture is larger than ${maxBytes} bytes.`, code: 'too_large' } };
  }
  const isPng = bytes.length >= 33 && bytes.subarray(0, 8).equals(PNG_SIGNATURE) && bytes.toString('ascii', 12, 16) === 'IHDR';
  if (!isPng) return { error: { message: 'Upload a valid PNG picture.', code: 'invalid_image' } };
  return { bytes };
}

class MediaStore {
  constructor(dataDir) {
    this.mediaDir = path.join(dataDir, 'media');
    this.modelsDir = path.join(dataDir, 'models');
    fs.mkdirSync(this.mediaDir, { recursive: true });
    fs.mkdirSync(this.modelsDir, { recursive: true });
  }

  /** Writes checked picture bytes under a fresh random name; returns the name. */
  savePicture(bytes) {
    const name = `${crypto.randomBytes(16).toString('hex')}.png`;
    fs.writeFileSync(path.join(this.mediaDir, name), bytes, { flag: 'wx' });
    return name;
  }

  removePicture(name) {
    if (!isSafeName(name)) return;
    fs.rmSync(path.join(this.mediaDir, name), { force: true });
  }
}

const SAFE_NAME = /^[A-Za-z0-9][A-Za-z0-9_-]*\.(png|glb|bundle)$/;

function isSafeName(name) {
  return typeof name === 'string' && SAFE_NAME.test(name);
}

const CONTENT_TYPES = { png: 'image/png', glb: 'model/gltf-binary', bundle: 'application/zip' };

const extensionOf = (name) => name.slice(name.lastIndexOf('.') + 1);

function fileHeaders(extension, length) {
  return {
    'Content-Type': CONTENT_TYPES[extension],
    'Content-Length': length,
    'Cache-Control': 'public, max-age=86400',
    'X-Content-Type-Options': 'nosniff',
  };
}

/** Answers with bytes held in memory as the file `name`. */
function sendFileBytes(req, res, name, bytes) {
  res.writeHead(200, fileHeaders(extensionOf(name), bytes.length));
  res.end(req.method === 'HEAD' ? undefined : bytes);
}

/**
 * Answers like sendFileBytes, but `bytesPerSecond` at a time, in four pieces a second, as a
 * server at the end of a poor connection would. A client that goes away ends the drip.
 */
function sendFileBytesDripping(req, res, name, bytes, bytesPerSecond) {
  res.writeHead(200, fileHeaders(extensionOf(name), bytes.length));
  if (req.method === 'HEAD') return res.end();
  const piece = Math.max(1, Math.ceil(bytesPerSecond / 4));
  let sent = 0;
  const timer = setInterval(() => {
    const next = Math.min(bytes.length, sent + piece);
    res.write(bytes.subarray(sent, next));
    sent = next;
    if (sent === bytes.length) {
      clearInterval(timer);
      res.end();
    }
  }, 250);
  res.on('close', () => clearInterval(timer));
  return undefined;
}

/**
 * Serves `name` from `dir` when its extension is one of `allowedExtensions`. Only plain file names
 * are accepted: no separators, no dot segments, and the resolved path must stay inside the folder.
 */
function serveFile(req, res, dir, name, allowedExtensions) {
  const fail = (status, text) => {
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
    res.end(text);
  };
  if (!isSafeName(name) || !allowedExtensions.includes(extensionOf(name))) return fail(404, 'not found');
  const root = path.resolve(dir);
  const file = path.resolve(root, name);
  if (path.dirname(file) !== root) return fail(404, 'not found');
  fs.stat(file, (err, stat) => {
    if (err || !stat.isFile()) return fail(404, 'not found');
    res.writeHead(200, fileHeaders(extensionOf(name), stat.size));
    if (req.method === 'HEAD') return res.end();
    // The file may go between the stat and the open (a deleted picture): end this answer only.
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  });
}

module.exports = { decodePicture, MediaStore, serveFile, sendFileBytes, sendFileBytesDripping, isSafeName };
