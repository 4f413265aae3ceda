'use strict';
// Starts the server as a child process on a free port with a fresh database, and talks to it.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');

require('./installed');

const MAIN = path.join(__dirname, '..', 'main.js');
const GUEST = { email: 'guest@habitaro.app', password: 'Gu3stHabit4r' };
const SELLER = { email: 'seller@habitaro.app', password: 'S3llerHabit4r' };

/**
 * Spawns main.js and resolves once it printed its endpoint line. `reuseDir` starts it on the
 * database and data folder of an earlier (stopped) server.
 */
function startServer(args = [], env = {}, reuseDir = null) {
  const dir = reuseDir || fs.mkdtempSync(path.join(os.tmpdir(), 'habitaro-test-'));
  const dbFile = path.join(dir, 'test.sqlite');
  const dataDir = path.join(dir, 'data');
  const child = spawn(process.execPath, [MAIN, '--port', '0', '--db', dbFile, '--data', dataDir, ...args], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const server = {
    dir,
    dbFile,
    dataDir,
    child,
    get stdout() {
      return stdout;
    },
    get stderr() {
      return stderr;
    },
    /** Stops the server with SIGTERM; its folder is removed unless `keep` is set. */
    stop({ keep = false } = {}) {
      return new Promise((resolve) => {
        if (child.exitCode !== null) return resolve(child.exitCode);
        child.once('exit', (code) => {
          if (!keep) fs.rmSync(dir, { recursive: true, force: true });
          resolve(code);
        });
        child.kill('SIGTERM');
      });
    },
  };
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start:\n${stderr}`)), 60000);
    child.stdout.on('data', (d) => {
      stdout += d;
      const match = /^endpoint: (http:\/\/127\.0\.0\.1:\d+\/graphql)\n/.exec(stdout);
      if (match && !server.endpoint) {
        clearTimeout(timer);
        server.endpoint = match[1];
        server.base = match[1].replace(/\/graphql$/, '');
        resolve(server);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      if (!server.endpoint) reject(new Error(`server exited with ${code}:\n${stderr}`));
    });
  });
}

/** One HTTP request; resolves {status, headers, body: Buffer, text}. */
function request(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const buf = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, body: buf, text: buf.toString('utf8') });
      });
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/** Posts {"query": text} the way the app does, with "JWT <token>" when a token is given. */
async function graphql(server, query, { token, body } = {}) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `JWT ${token}`;
  const res = await request(server.endpoint, { method: 'POST', headers, body: body !== undefined ? body : JSON.stringify({ query }) });
  return { ...res, json: JSON.parse(res.text) };
}

/** A GraphQL string literal for any text. */
const str = (text) => JSON.stringify(text);

async function signIn(server, { email, password }) {
  const res = await graphql(
    server,
    `mutation loginQuery { tokenAuth(password: ${str(password)}, email: ${str(email)}) { success errors token refreshToken user { pk fullName email } } }`,
  );
  return res.json.data.tokenAuth;
}

/** Registers and verifies an account through the link in its mail; returns its sign-in result. */
async function createVerifiedUser(server, email, password = 'Secret-pass-1') {
  const res = await graphql(
    server,
    `mutation { register(email: ${str(email)}, username: ${str(email)}, password1: ${str(password)}, password2: ${str(password)}, fullName: "Test User", phone: "+1 555 0100") { success errors } }`,
  );
  if (!res.json.data.register.success) throw new Error(JSON.stringify(res.json));
  const link = mailLink(server, email, 'verify');
  const verified = await request(link);
  if (verified.status !== 200) throw new Error(`verification failed: ${verified.status}`);
  return signIn(server, { email, password });
}

/** The mails in the outbox addressed to `email` of one kind, oldest first. */
function mails(server, email, kind) {
  const dir = path.join(server.dataDir, 'outbox');
  return fs
    .readdirSync(dir)
    .filter((f) => f.endsWith(`-${kind}.eml`))
    .map((f) => fs.readFileSync(path.join(dir, f), 'utf8'))
    .filter((text) => text.split('\r\n').includes(`To: ${email}`));
}

/** The link of the newest mail of that kind to that address. */
function mailLink(server, email, kind) {
  const found = mails(server, email, kind);
  if (found.length === 0) throw new Error(`no ${kind} mail for ${email}`);
  const match = new RegExp(`${server.base}/${kind}\\?token=[A-Za-z0-9_-]+`).exec(found[found.length - 1]);
  if (!match) throw new Error(`no link in the ${kind} mail`);
  return match[0];
}

module.exports = { startServer, request, graphql, str, signIn, createVerifiedUser, mails, mailLink, GUEST, SELLER };
