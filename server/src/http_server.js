'use strict';
// HTTP routes: the GraphQL endpoint, static pictures and models, and the mail link pages.
const http = require('http');
const fs = require('fs');
const path = require('path');
const { parse, validate, execute, GraphQLError } = require('graphql');
const { serveFile, sendFileBytes, sendFileBytesDripping } = require('./media');
const pages = require('./pages');

const FORM_BODY_LIMIT = 64 * 1024;

class BodyTooLarge extends Error {}

/** Reads the request body up to `limit` bytes. */
function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers['content-length']);
    if (Number.isFinite(declared) && declared > limit) return reject(new BodyTooLarge());
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        req.removeAllListeners('data');
        req.resume();
        reject(new BodyTooLarge());
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function sendJson(res, status, value, extraHeaders = {}) {
  const text = JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(text), ...extraHeaders });
  res.end(text);
}

function sendText(res, status, type, text, extraHeaders = {}) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(text), ...extraHeaders });
  res.end(text);
}

function formatError(app, error) {
  const original = error.originalError;
  if (original && !(original instanceof GraphQLError)) {
    app.log(`resolver failure at ${(error.path || []).join('.')}: ${original.stack || original}`);
    return { message: 'Internal server error', locations: error.locations, path: error.path };
  }
  return error.toJSON();
}

async function handleGraphql(app, req, res) {
  const auth = app.accounts.authenticate(req.headers.authorization);
  const reject = (status, message, body = null, headers = {}) => {
    app.requestLog.write({ auth, body, document: null, parseError: message });
    sendJson(res, status, { errors: [{ message }] }, headers);
  };

  let raw;
  try {
    raw = await readBody(req, app.settings.maxBodyBytes);
  } catch (err) {
    if (err instanceof BodyTooLarge) {
      // The rest of the body is drained unread; the connection is not reused.
      reject(413, `The request body is larger than ${app.settings.maxBodyBytes} bytes.`, null, { Connection: 'close' });
      return;
    }
    throw err;
  }
  let body;
  try {
    body = JSON.parse(raw.toString('utf8'));
  } catch (err) {
    return reject(400, `The request body is not valid JSON: ${err.message}`);
  }
  if (!body || typeof body !== 'object' || Array.isArray(body)) return reject(400, 'The request body must be a JSON object.');
  if (typeof body.query !== 'string') return reject(400, 'The request body has no "query" text.', body);
  const variables = body.variables === undefined || body.variables === null ? undefined : body.variables;
  if (variables !== undefined && (typeof variables !== 'object' || Array.isArray(variables))) {
    return reject(400, '"variables" must be a JSON object.', body);
  }
  const operationName = typeof body.operationName === 'string' ? body.operationName : undefined;

  let document;
  try {
    document = parse(body.query);
  } catch (err) {
    app.requestLog.write({ auth, body, document: null, parseError: err.message });
    return sendJson(res, 400, { errors: [err instanceof GraphQLError ? err.toJSON() : { message: String(err.message) }] });
  }
  app.requestLog.write({ auth, body, document, parseError: null });

  const invalid = validate(app.schema, document);
  if (invalid.length > 0) return sendJson(res, 400, { errors: invalid.map((e) => e.toJSON()) });

  const result = await execute({
    schema: app.schema,
    document,
    variableValues: variables,
    operationName,
    contextValue: { user: auth && auth.valid ? auth.user : null },
  });
  const envelope = { data: result.data === undefined ? null : result.data };
  if (result.errors && result.errors.length > 0) envelope.errors = result.errors.map((e) => formatError(app, e));
  sendJson(res, result.data === undefined ? 400 : 200, envelope);
}

async function handleReset(app, req, res, url) {
  if (req.method === 'GET') {
    const token = url.searchParams.get('token') || '';
    if (!app.accounts.findMailToken('reset', token)) return sendText(res, 400, pages.HTML, pages.resetInvalid());
    return sendText(res, 200, pages.HTML, pages.resetForm(token, []));
  }
  let raw;
  try {
    raw = await readBody(req, FORM_BODY_LIMIT);
  } catch (err) {
    if (err instanceof BodyTooLarge) {
      sendText(res, 413, 'text/plain; charset=utf-8', 'too large', { Connection: 'close' });
      return undefined;
    }
    throw err;
  }
  const form = new URLSearchParams(raw.toString('utf8'));
  const token = form.get('token') || url.searchParams.get('token') || '';
  const outcome = await app.accounts.resetPassword(token, form.get('password') || '');
  if (outcome.ok) return sendText(res, 200, pages.HTML, pages.resetDone());
  if (outcome.problems[0].code === 'invalid_token') return sendText(res, 400, pages.HTML, pages.resetInvalid());
  return sendText(res, 400, pages.HTML, pages.resetForm(token, outcome.problems));
}

function route(app, req, res) {
  const url = new URL(req.url, 'http://localhost');
  const pathname = url.pathname;
  const method = req.method;
  const allow = (methods) => {
    if (methods.includes(method)) return true;
    sendText(res, 405, 'text/plain; charset=utf-8', 'method not allowed', { Allow: methods.join(', ') });
    return false;
  };
  if (pathname === '/graphql') return allow(['POST']) && handleGraphql(app, req, res);
  if (pathname === '/health') return allow(['GET', 'HEAD']) && sendText(res, 200, 'text/plain; charset=utf-8', 'ok');
  if (pathname.startsWith('/media/') || pathname.startsWith('/models/')) {
    if (!allow(['GET', 'HEAD'])) return undefined;
    const [, folder, ...rest] = pathname.split('/');
    let name;
    try {
      name = decodeURIComponent(rest.join('/'));
    } catch {
      name = '';
    }
    if (folder === 'media') return serveFile(req, res, app.media.mediaDir, name, ['png']);
    const replaced = app.settings.modelsFrom && /^[\w.-]+$/.test(name) && fs.existsSync(path.join(app.settings.modelsFrom, name));
    if (replaced) return serveFile(req, res, app.settings.modelsFrom, name, ['glb', 'bundle']);
    if (app.models.has(name)) {
      const drip = app.settings.modelDrip;
      return app.models
        .get(name)
        .then((bytes) => (drip > 0 ? sendFileBytesDripping(req, res, name, bytes, drip) : sendFileBytes(req, res, name, bytes)));
    }
    return serveFile(req, res, app.media.modelsDir, name, ['glb', 'bundle']);
  }
  if (pathname === '/verify') {
    if (!allow(['GET'])) return undefined;
    const ok = app.accounts.verifyEmail(url.searchParams.get('token') || '');
    return sendText(res, ok ? 200 : 400, pages.HTML, ok ? pages.verified() : pages.verifyInvalid());
  }
  if (pathname === '/reset') return allow(['GET', 'POST']) && handleReset(app, req, res, url);
  return sendText(res, 404, 'text/plain; charset=utf-8', 'not found');
}

function createHttpServer(app) {
  return http.createServer((req, res) => {
    // Only the path is logged: query strings of mail links carry tokens.
    res.on('finish', () => app.log(`${req.method} ${req.url.split('?')[0]} ${res.statusCode}`));
    Promise.resolve()
      .then(() => route(app, req, res))
      .catch((err) => {
        app.log(`request failure: ${err.stack || err}`);
        if (!res.headersSent) sendJson(res, 500, { errors: [{ message: 'Internal server error' }] });
        else res.destroy();
      });
  });
}

module.exports = { createHttpServer };
