'use strict';
// Password hashing, access tokens (JWT, HS256) and random single-use tokens.
const crypto = require('crypto');

const SCRYPT = { N: 16384, r: 8, p: 1, keyLength: 32 };

function scrypt(password, salt, params) {
  return new Promise((resolve, reject) => {
    crypto.scrypt(password, salt, params.keyLength, { N: params.N, r: params.r, p: params.p }, (err, key) =>
      err ? reject(err) : resolve(key),
    );
  });
}

/** "scrypt$N$r$p$salt$hash" with Base64 salt and hash. */
async function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  const key = await scrypt(String(password), salt, SCRYPT);
  return ['scrypt', SCRYPT.N, SCRYPT.r, SCRYPT.p, salt.toString('base64'), key.toString('base64')].join('$');
}

async function verifyPassword(password, stored) {
  const parts = String(stored || '').split('$');
  if (parts.length !== 6 || parts[0] !== 'scrypt') return false;
  const expected = Buffer.from(parts[5], 'base64');
  const params = { N: Number(parts[1]), r: Number(parts[2]), p: Number(parts[3]), keyLength: expected.length };
  const key = await scrypt(String(password), Buffer.from(parts[4], 'base64'), params);
  return crypto.timingSafeEqual(key, expected);
}

// Spent on sign-ins with an unknown e-mail so they take as long as those with a wrong password.
let decoyHash = null;
async function spendPasswordCheck(password) {
  if (!decoyHash) decoyHash = await hashPassword(crypto.randomBytes(12).toString('hex'));
  await verifyPassword(password, decoyHash);
}

function base64url(buf) {
  return Buffer.from(buf).toString('base64').replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
}

function fromBase64url(text) {
  return Buffer.from(text.replace(/-/g, '+').replace(/_/g, '/'), 'base64');
}

function signJwt(claims, secret) {
  const head = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const body = base64url(JSON.stringify(claims));
  const signature = base64url(crypto.createHmac('sha256', secret).update(`${head}.${body}`).digest());
  return `${head}.${body}.${signature}`;
}

/** The claims of a well-signed, unexpired HS256 token, or null. */
function verifyJwt(token, secret, nowSeconds) {
  const parts = String(token).split('.');
  if (parts.length !== 3) return null;
  let header;
  let claims;
  try {
    header = JSON.parse(fromBase64url(parts[0]).toString('utf8'));
    claims = JSON.parse(fromBase64url(parts[1]).toString('utf8'));
  } catch {
    return null;
  }
  if (!header || header.alg !== 'HS256' || !claims || typeof claims !== 'object') return null;
  const expected = crypto.createHmac('sha256', secret).update(`${parts[0]}.${parts[1]}`).digest();
  const given = fromBase64url(parts[2]);
  if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) return null;
  if (typeof claims.exp !== 'number' || nowSeconds >= claims.exp) return null;
  return claims;
}

function randomToken() {
  return base64url(crypto.randomBytes(32));
}

function sha256Hex(text) {
  return crypto.createHash('sha256').update(text).digest('hex');
}

module.exports = { hashPassword, verifyPassword, spendPasswordCheck, signJwt, verifyJwt, randomToken, sha256Hex };
