'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const h = require('../test_support/harness');

const sha256 = (value) => crypto.createHash('sha256').update(JSON.stringify(value)).digest('hex');
const BODY_LIMIT = 20000;

describe('transport, settings and request log', () => {
  let server;
  let logFile;
  let lineCount = 0;
  /** The log lines written since the last call. */
  const newLines = () => {
    const lines = fs.readFileSync(logFile, 'utf8').split('\n').filter(Boolean);
    const fresh = lines.slice(lineCount).map((l) => JSON.parse(l));
    lineCount = lines.length;
    return fresh;
  };
  before(async () => {
    logFile = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'habitaro-log-')), 'requests.jsonl');
    server = await h.startServer(
      ['--request-log', logFile, '--max-body-bytes', String(BODY_LIMIT), '--seller-password', 'From-the-command-line-1'],
      {
        HABITARO_SERVER_GUEST_PASSWORD: 'From-the-environment-1',
        HABITARO_SERVER_SELLER_PASSWORD: 'Loses-to-the-option-1',
        HABITARO_SERVER_PUBLIC_URL: 'http://pictures.example:8080/',
      },
    );
  });
  after(async () => {
    assert.equal(await server.stop(), 0, 'SIGTERM ends the server cleanly');
    fs.rmSync(path.dirname(logFile), { recursive: true, force: true });
  });

  it('reads settings from options first, then the environment', async () => {
    assert.equal((await h.signIn(server, { email: h.GUEST.email, password: 'From-the-environment-1' })).success, true);
    assert.equal((await h.signIn(server, { email: h.GUEST.email, password: h.GUEST.password })).success, false);
    assert.equal((await h.signIn(server, { email: h.SELLER.email, password: 'From-the-command-line-1' })).success, true);
    const [article] = (await h.graphql(server, 'query { ArticlesRand { imageArticle } }')).json.data.ArticlesRand;
    assert.match(article.imageArticle[0], /^http:\/\/pictures\.example:8080\/media\/[\w-]+\.png$/);
  });

  it('logs what arrived without passwords or tokens', async () => {
    newLines();
    const password = 'pa"ss\\w:rd\n1';
    await h.signIn(server, { email: h.GUEST.email, password });
    const session = await h.signIn(server, { email: h.GUEST.email, password: 'From-the-environment-1' });
    await h.graphql(server, 'query myStoresQuery { me { pk } }', { token: session.token });
    await h.graphql(server, 'query myStoresQuery { me { pk } }', { token: `${session.token}0` });
    await h.graphql(server, `mutation updateToken { refreshToken(refreshToken: ${h.str(session.refreshToken)}) { token } }`);
    const [wrong, , valid, invalid, refreshed] = newLines();

    assert.deepEqual(wrong, {
      auth: null,
      body: ['query'],
      operations: [{
        type: 'mutation', name: 'loginQuery', rootField: 'tokenAuth',
        arguments: { password: '***', email: h.GUEST.email },
        argumentsSha256: { password: sha256(password), email: sha256(h.GUEST.email) },
      }],
      parseError: null,
    });
    assert.deepEqual(valid.auth, { scheme: 'JWT', valid: true, userPk: session.user.pk });
    assert.deepEqual(invalid.auth, { scheme: 'JWT', valid: false, userPk: null });
    assert.equal(refreshed.operations[0].arguments.refreshToken, '***');
    assert.equal(refreshed.operations[0].argumentsSha256.refreshToken, sha256(session.refreshToken));

    const everything = fs.readFileSync(logFile, 'utf8') + server.stderr;
    for (const secret of [session.token, session.refreshToken, 'From-the-environment-1', 'pa\\"ss']) {
      assert.ok(!everything.includes(secret), 'no secret in the log or on stderr');
    }
  });

  it('logs argument values as JSON and accepts variables', async () => {
    newLines();
    const odd = 'quote " backslash \\ colon : line\nbreak é';
    await h.graphql(server, `mutation addArticle { AddArticles(name: ${h.str(odd)}, colors: ["red"], imageArticle: [], description: null, price: 12, StoreOwnerId: 7) { success } }`);
    const res = await h.graphql(server, null, {
      body: JSON.stringify({ query: 'query FilterArticles($room: String) { FilterAricle(collection: $room) { collection } }', variables: { room: 'Kids' } }),
    });
    assert.ok(res.json.data.FilterAricle.length > 0 && res.json.data.FilterAricle.every((a) => a.collection === 'Kids'));
    const [literals, withVariables] = newLines();
    assert.deepEqual(literals.operations[0].arguments, { name: odd, colors: ['red'], imageArticle: [], description: null, price: 12, StoreOwnerId: 7 });
    assert.deepEqual(withVariables.body, ['query', 'variables']);
    assert.deepEqual(withVariables.operations[0].arguments, { collection: { $var: 'room' } });
  });

  it('answers unparsable requests with 400 and an error envelope', async () => {
    newLines();
    const cases = [
      ['{"query": "query { me { pk "}', 400],
      ['not json', 400],
      ['{"variables": {}}', 400],
      [JSON.stringify({ query: 'query { noSuchField }' }), 400],
      [JSON.stringify({ query: `mutation { addStore(name: ${h.str('x'.repeat(BODY_LIMIT))}) { success } }` }), 413],
    ];
    for (const [body, status] of cases) {
      const res = await h.graphql(server, null, { body });
      assert.equal(res.status, status, body.slice(0, 40));
      assert.ok(Array.isArray(res.json.errors) && res.json.errors[0].message.length > 0);
    }
    const lines = newLines();
    assert.equal(lines.length, cases.length);
    assert.match(lines[0].parseError, /Syntax Error/);
    assert.deepEqual(lines[0].operations, []);
    assert.ok(lines[1].parseError && lines[2].parseError && lines[4].parseError);
    assert.equal(lines[3].parseError, null, 'a document that parses but does not validate is not a parse error');
  });

  it('prints only its endpoint line on stdout and answers health checks', async () => {
    assert.equal(server.stdout, `endpoint: ${server.endpoint}\n`);
    const health = await h.request(`${server.base}/health`);
    assert.deepEqual([health.status, health.text], [200, 'ok']);
    assert.equal((await h.request(server.endpoint)).status, 405);
  });
});

describe('dripping models', () => {
  let server;
  before(async () => {
    server = await h.startServer(['--model-drip', '400']);
  });
  after(async () => {
    assert.equal(await server.stop(), 0);
  });

  it('sends a generated model a few hundred bytes a second and stops when the client goes', async () => {
    const { ModelCatalogue } = require('../src/models');
    const { defineSeedModels } = require('../src/seed');
    const catalogue = new ModelCatalogue();
    defineSeedModels(catalogue);
    const name = catalogue.names().find((n) => n.endsWith('.glb'));
    const started = Date.now();
    const received = await new Promise((resolve, reject) => {
      const req = require('http').get(`${server.base}/models/${name}`, (res) => {
        let bytes = 0;
        res.on('data', (chunk) => {
          bytes += chunk.length;
        });
        setTimeout(() => {
          req.destroy();
          resolve({ bytes, length: Number(res.headers['content-length']) });
        }, 1200);
      });
      req.on('error', (err) => (err.code === 'ECONNRESET' ? undefined : reject(err)));
    });
    assert.ok(Date.now() - started >= 1200);
    assert.ok(received.length > 10000, `announced ${received.length} bytes`);
    assert.ok(received.bytes >= 200 && received.bytes <= 600, `${received.bytes} bytes in 1.2 s`);
    // Still answering after the client went away mid-drip.
    assert.equal((await h.request(`${server.base}/health`)).text, 'ok');
  });
});
