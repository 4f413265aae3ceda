'use strict';
// Wires the parts of the server together from its settings.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Database } = require('./database');
const { Accounts } = require('./accounts');
const { Marketplace } = require('./marketplace');
const { MediaStore } = require('./media');
const { Outbox } = require('./outbox');
const { RequestLog } = require('./request_log');
const { makeSchema } = require('./schema');
const { createHttpServer } = require('./http_server');
const { seedCatalogue, writeSeedAssets, defineSeedModels } = require('./seed');
const { ModelCatalogue } = require('./models');

function log(message) {
  process.stderr.write(`[habitaro-server] ${message}\n`);
}

/** Where the database and the data folder live; a temporary folder when no database is named. */
function resolvePaths(settings) {
  if (settings.db) {
    const dbFile = path.resolve(settings.db);
    const dataDir = settings.data
      ? path.resolve(settings.data)
      : path.join(path.dirname(dbFile), `${path.basename(dbFile, path.extname(dbFile))}-data`);
    return { dbFile, dataDir, tempDir: null };
  }
  const tempDir = fs.mkdtempSync(path.join(os.tmpdir(), 'habitaro-server-'));
  return { dbFile: path.join(tempDir, 'habitaro.sqlite'), dataDir: settings.data ? path.resolve(settings.data) : path.join(tempDir, 'data'), tempDir };
}

function formatHost(host) {
  return host.includes(':') ? `[${host}]` : host;
}

async function startServer(settings) {
  const paths = resolvePaths(settings);
  const app = { settings, log, paths, port: 0 };
  app.baseUrl = () => (settings.publicUrl ? settings.publicUrl.replace(/\/+$/, '') : `http://${formatHost(settings.host)}:${app.port}`);
  app.db = await Database.open(paths.dbFile, { fresh: settings.fresh });
  app.media = new MediaStore(paths.dataDir);
  app.models = new ModelCatalogue();
  defineSeedModels(app.models);
  app.outbox = new Outbox(path.join(paths.dataDir, 'outbox'), settings.mailFrom);
  app.requestLog = new RequestLog(settings.requestLog ? path.resolve(settings.requestLog) : '');
  app.accounts = new Accounts(app);
  app.marketplace = new Marketplace(app);
  app.schema = makeSchema(app);

  const sellerId = await app.accounts.ensureAccount({
    email: settings.sellerEmail, password: settings.sellerPassword, fullName: 'Habitaro Demo Seller', phone: '+212 522 00 00 00',
  });
  await app.accounts.ensureAccount({ email: settings.guestEmail, password: settings.guestPassword, fullName: 'Guest', phone: '' });
  if (app.db.created) {
    const counts = seedCatalogue(app.db, sellerId);
    log(`new database ${paths.dbFile} with ${counts.stores} stores and ${counts.articles} articles`);
  } else {
    log(`database ${paths.dbFile}`);
  }
  const started = Date.now();
  const written = writeSeedAssets(paths.dataDir);
  if (written > 0) log(`wrote ${written} demo pictures to ${paths.dataDir} in ${Date.now() - started} ms`);

  const server = createHttpServer(app);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(settings.port, settings.host, resolve);
  });
  app.port = server.address().port;
  app.server = server;
  app.endpoint = `http://${formatHost(settings.host)}:${app.port}/graphql`;

  app.stop = () =>
    new Promise((resolve) => {
      server.close(() => {
        app.db.close();
        if (paths.tempDir) fs.rmSync(paths.tempDir, { recursive: true, force: true });
        resolve();
      });
      if (typeof server.closeAllConnections === 'function') server.closeAllConnections();
    });
  return app;
}

module.exports = { startServer };
