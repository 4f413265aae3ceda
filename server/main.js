#!/usr/bin/env node
'use strict';
// Starts the Habitaro reference backend: node main.js [options] (see --help).
const { parseSettings } = require('./src/settings');
const { startServer } = require('./src/app');

async function main() {
  let settings;
  try {
    settings = parseSettings(process.argv.slice(2), process.env);
  } catch (err) {
    process.stderr.write(`${err.message}\n`);
    process.exit(2);
  }
  if (settings.help) {
    process.stdout.write(`${settings.help}\n`);
    return;
  }
  const app = await startServer(settings);
  process.stdout.write(`endpoint: ${app.endpoint}\n`);
  app.log(`listening; pictures and models under ${app.baseUrl()}`);

  let stopping = false;
  const stop = (signal) => {
    if (stopping) return;
    stopping = true;
    app.log(`${signal}: stopping`);
    app.stop().then(() => process.exit(0));
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
}

main().catch((err) => {
  process.stderr.write(`[habitaro-server] failed to start: ${err.stack || err}\n`);
  process.exit(1);
});
