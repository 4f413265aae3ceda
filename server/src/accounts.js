'use strict';
// Accounts: registration, sign-in, access and refresh tokens, e-mail verification and reset.
const crypto = require('crypto');
const security = require('./security');

const VERIFY_LIFETIME = 7 * 86400;
const RESET_LIFETIME = 3600;
const EMAIL = /^[^\s@<>(),;:"\\]+@[^\s@<>(),;:"\\]+\.[^\s@<>(),;:"\\]+$/;
const USERNAME = /^[\w.@+-]+$/;

const now = () => Math.floor(Date.now() / 1000);
const key = (text) => String(text).trim().toLowerCase();
const problem = (message, code) => ({ message, code });

/** The field errors a form's checks collect, in the shape the answers carry them. */
function fieldErrors() {
  const errors = {};
  return {
    errors,
    add: (field, message, code) => (errors[field] = errors[field] || []).push(problem(message, code)),
    any: () => Object.keys(errors).length > 0,
  };
}

const INVALID_CREDENTIALS = { nonFieldErrors: [problem('Please, enter valid credentials.', 'invalid_credentials')] };
const NOT_VERIFIED = { nonFieldErrors: [problem('Please verify your account.', 'not_verified')] };
const INVALID_TOKEN = { nonFieldErrors: [problem('Invalid token', 'invalid_token')] };
const INVALID_LINK = problem('This link is invalid or has expired.', 'invalid_token');

function isEmail(text) {
  return typeof text === 'string' && text.length <= 254 && EMAIL.test(text);
}

/** The shortest password accepted: the app's own form lets six characters (UTF-16 units, as
 * String.length counts them) through. */
const MIN_PASSWORD_LENGTH = 6;

/** What is wrong with a new password (empty when it is acceptable). */
function passwordProblems(password) {
  const problems = [];
  if (password.length < MIN_PASSWORD_LENGTH) {
    problems.push(problem(`This password is too short. It must contain at least ${MIN_PASSWORD_LENGTH} characters.`, 'password_too_short'));
  }
  if (/^\d+$/.test(password)) problems.push(problem('This password is entirely numeric.', 'password_entirely_numeric'));
  return problems;
}

/** The JWT signing secret, made at random when the database is created and kept in it. */
function loadOrCreateSecret(db) {
  let secret = db.getMeta('jwt_secret');
  if (!secret) {
    secret = crypto.randomBytes(32).toString('hex');
    db.transaction(() => db.setMeta('jwt_secret', secret));
  }
  return secret;
}

class Accounts {
  constructor(app) {
    this.app = app;
    // Read (or made and stored, with a new database) before any transaction that signs tokens:
    // a transaction cannot open another one.
    this.secret = loadOrCreateSecret(app.db);
  }

  get db() {
    return this.app.db;
  }

  userById(id) {
    return this.db.get('SELECT * FROM users WHERE id = ?', [id]);
  }

  userByEmail(email) {
    return this.db.get('SELECT * FROM users WHERE email_key = ?', [key(email)]);
  }

  /** Creates (or updates the password of) a verified account, as for the guest and the seller. */
  async ensureAccount({ email, password, fullName, phone }) {
    const existing = this.userByEmail(email);
    if (existing) {
      if (!(await security.verifyPassword(password, existing.password_hash))) {
        const hash = await security.hashPassword(password);
        this.db.transaction(() => this.db.run('UPDATE users SET password_hash = ?, verified = 1 WHERE id = ?', [hash, existing.id]));
      }
      return existing.id;
    }
    const hash = await security.hashPassword(password);
    return this.db.transaction(() => this.insertUser({ email, username: email, fullName, phone, hash, verified: 1 }));
  }

  insertUser({ email, username, fullName, phone, hash, verified }) {
    return this.db.run(
      `INSERT INTO users (email, email_key, username, username_key, full_name, phone, password_hash, verified, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [email.trim(), key(email), username.trim(), key(username), fullName || '', phone || '', hash, verified, now()],
    ).id;
  }

  async register(args) {
    const { errors, add, any } = fieldErrors();
    const email = String(args.email || '').trim();
    const username = String(args.username || '').trim();
    const password1 = String(args.password1 || '');
    const password2 = String(args.password2 || '');

    if (!email) add('email', 'This field is required.', 'required');
    else if (!isEmail(email)) add('email', 'Enter a valid email address.', 'invalid');
    else if (this.userByEmail(email)) add('email', 'A user with that email already exists.', 'unique');

    if (!username) add('username', 'This field is required.', 'required');
    else if (username.length > 150 || !USERNAME.test(username)) {
      add('username', 'Enter a valid username. This value may contain only letters, numbers, and @/./+/-/_ characters.', 'invalid');
    } else if (this.db.get('SELECT id FROM users WHERE username_key = ?', [key(username)])) {
      add('username', 'A user with that username already exists.', 'unique');
    }

    if (!password1) add('password1', 'This field is required.', 'required');
    if (!password2) add('password2', 'This field is required.', 'required');
    if (password1 && password2) {
      if (password1 !== password2) add('password2', 'The two password fields didn’t match.', 'password_mismatch');
      else for (const p of passwordProblems(password2)) add('password2', p.message, p.code);
    }
    if (any()) return { success: false, errors };

    const hash = await security.hashPassword(password1);
    const token = security.randomToken();
    let userId;
    try {
      userId = this.db.transaction(() => {
        const id = this.insertUser({ email, username, fullName: args.fullName, phone: args.phone, hash, verified: 0 });
        this.insertMailToken(id, 'verify', token, VERIFY_LIFETIME);
        return id;
      });
    } catch (err) {
      // Two registrations of one address or name raced past the checks above; the unique index
      // decided, and says which.
      const message = String(err.message);
      if (/UNIQUE/.test(message) && /email_key/.test(message)) {
        return { success: false, errors: { email: [problem('A user with that email already exists.', 'unique')] } };
      }
      if (/UNIQUE/.test(message)) {
        return { success: false, errors: { username: [problem('A user with that username already exists.', 'unique')] } };
      }
      throw err;
    }
    this.app.outbox.send({
      kind: 'verify',
      to: email,
      subject: 'Verify your Habitaro account',
      body:
        `Hello ${args.fullName || username},\n\nwelcome to Habitaro. Please confirm your e-mail address by opening this link:\n\n` +
        `${this.app.baseUrl()}/verify?token=${token}\n\nIf you did not create an account, ignore this message.\n`,
    });
    this.app.log(`registered user ${userId}`);
    return { success: true, errors: null };
  }

  async tokenAuth({ email, password }) {
    const failed = (errors) => ({ success: false, errors, token: null, refreshToken: null, user: null });
    const user = email ? this.userByEmail(email) : null;
    if (!user) {
      await security.spendPasswordCheck(String(password || ''));
      return failed(INVALID_CREDENTIALS);
    }
    if (!(await security.verifyPassword(String(password || ''), user.password_hash))) return failed(INVALID_CREDENTIALS);
    if (!user.verified) return failed(NOT_VERIFIED);
    const pair = this.db.transaction(() => this.issueTokens(user));
    return { success: true, errors: null, ...pair, user };
  }

  issueTokens(user) {
    const iat = now();
    const claims = { sub: String(user.id), email: user.email, iat, exp: iat + this.app.settings.tokenLifetime };
    const refreshToken = security.randomToken();
    this.db.run('INSERT INTO refresh_tokens (user_id, token_hash, expires_at) VALUES (?, ?, ?)', [
      user.id,
      security.sha256Hex(refreshToken),
      iat + this.app.settings.refreshLifetime,
    ]);
    return { token: security.signJwt(claims, this.secret), refreshToken, payload: claims };
  }

  /** Trades a refresh token for a new pair; the one used is revoked. */
  refresh(refreshToken) {
    const failed = { success: false, errors: INVALID_TOKEN, token: null, refreshToken: null, payload: null };
    if (typeof refreshToken !== 'string' || refreshToken.length === 0) return failed;
    return this.db.transaction(() => {
      const row = this.db.get('SELECT * FROM refresh_tokens WHERE token_hash = ?', [security.sha256Hex(refreshToken)]);
      if (!row || row.revoked_at !== null || row.expires_at <= now()) return failed;
      const user = this.userById(row.user_id);
      if (!user) return failed;
      this.db.run('UPDATE refresh_tokens SET revoked_at = ? WHERE id = ?', [now(), row.id]);
      return { success: true, errors: null, ...this.issueTokens(user) };
    });
  }

  /**
   * Reads an Authorization header. Returns null when absent, else {scheme, valid, user}; only
   * "JWT <token>" with a good, unexpired token for an existing user is valid.
   */
  authenticate(header) {
    if (header === undefined) return null;
    const match = /^(\S+)\s+(\S+)\s*$/.exec(String(header));
    const scheme = match ? match[1] : String(header).trim().split(/\s+/)[0] || '';
    if (!match || scheme !== 'JWT') return { scheme, valid: false, user: null };
    const claims = security.verifyJwt(match[2], this.secret, now());
    const user = claims && /^\d+$/.test(String(claims.sub)) ? this.userById(Number(claims.sub)) : null;
    return { scheme, valid: Boolean(user), user };
  }

  insertMailToken(userId, purpose, token, lifetime) {
    this.db.run('INSERT INTO mail_tokens (user_id, purpose, token_hash, expires_at) VALUES (?, ?, ?, ?)', [
      userId,
      purpose,
      security.sha256Hex(token),
      now() + lifetime,
    ]);
  }

  /** The unused, unexpired mail token row of that purpose, or null. */
  findMailToken(purpose, token) {
    if (typeof token !== 'string' || token.length === 0) return null;
    const row = this.db.get('SELECT * FROM mail_tokens WHERE token_hash = ? AND purpose = ?', [security.sha256Hex(token), purpose]);
    if (!row || row.used_at !== null || row.expires_at <= now()) return null;
    return row;
  }

  verifyEmail(token) {
    const row = this.findMailToken('verify', token);
    if (!row) return false;
    this.db.transaction(() => {
      this.db.run('UPDATE mail_tokens SET used_at = ? WHERE id = ?', [now(), row.id]);
      this.db.run('UPDATE users SET verified = 1 WHERE id = ?', [row.user_id]);
    });
    return true;
  }

  sendPasswordResetEmail(email) {
    const address = String(email || '').trim();
    if (!isEmail(address)) return { success: false, errors: { email: [problem('Enter a valid email address.', 'invalid')] } };
    const user = this.userByEmail(address);
    if (user) {
      const token = security.randomToken();
      this.db.transaction(() => this.insertMailToken(user.id, 'reset', token, RESET_LIFETIME));
      this.app.outbox.send({
        kind: 'reset',
        to: user.email,
        subject: 'Reset your Habitaro password',
        body:
          `Hello ${user.full_name || user.username},\n\nsomeone asked to reset the password of your Habitaro account. ` +
          `Choose a new one here (the link works once, for one hour):\n\n${this.app.baseUrl()}/reset?token=${token}\n\n` +
          'If it was not you, ignore this message; your password stays as it is.\n',
      });
    }
    return { success: true, errors: null };
  }

  /** Sets a new password with a reset token. Returns {ok} or {ok: false, problems}; an unknown or
   * spent token is the one problem "invalid_token". */
  async resetPassword(token, password) {
    if (!this.findMailToken('reset', token)) return { ok: false, problems: [INVALID_LINK] };
    const problems = passwordProblems(String(password || ''));
    if (problems.length > 0) return { ok: false, problems };
    const hash = await security.hashPassword(String(password));
    // Looked up again: the token may have been used while the hash was being computed.
    const row = this.findMailToken('reset', token);
    if (!row) return { ok: false, problems: [INVALID_LINK] };
    this.db.transaction(() => {
      this.db.run('UPDATE mail_tokens SET used_at = ? WHERE id = ?', [now(), row.id]);
      this.db.run('UPDATE users SET password_hash = ? WHERE id = ?', [hash, row.user_id]);
      this.db.run('UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL', [now(), row.user_id]);
    });
    return { ok: true };
  }
}

module.exports = { Accounts, isEmail, problem, fieldErrors };
