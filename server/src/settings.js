'use strict';
// Command-line options, each also readable from the environment as HABITARO_SERVER_<NAME>.

const OPTIONS = [
  { name: 'port', kind: 'int', fallback: 0, help: 'TCP port; 0 picks a free one' },
  { name: 'host', kind: 'string', fallback: '127.0.0.1', help: 'address to listen on' },
  { name: 'db', kind: 'string', fallback: '', help: 'database file (loaded when it exists, else created and seeded); default: a temporary folder' },
  { name: 'fresh', kind: 'flag', fallback: false, help: 'ignore an existing database file and start over' },
  { name: 'data', kind: 'string', fallback: '', help: 'folder for media, models and outbox; default: beside the database' },
  { name: 'public-url', kind: 'string', fallback: '', help: 'base of picture, model and mail links; default http://HOST:PORT' },
  { name: 'token-lifetime', kind: 'int', fallback: 86400, help: 'access token lifetime in seconds' },
  { name: 'refresh-lifetime', kind: 'int', fallback: 30 * 86400, help: 'refresh token lifetime in seconds' },
  { name: 'guest-email', kind: 'string', fallback: 'guest@habitaro.app', help: 'e-mail of the guest account' },
  { name: 'guest-password', kind: 'string', fallback: 'Gu3stHabit4r', help: 'password of the guest account' },
  { name: 'seller-email', kind: 'string', fallback: 'seller@habitaro.app', help: 'e-mail of the demo seller owning the seeded stores' },
  { name: 'seller-password', kind: 'string', fallback: 'S3llerHabit4r', help: 'password of the demo seller' },
  { name: 'request-log', kind: 'string', fallback: '', help: 'file to append one JSON line per GraphQL request to' },
  { name: 'max-body-bytes', kind: 'int', fallback: 64 * 1024 * 1024, help: 'largest accepted request body' },
  { name: 'max-picture-bytes', kind: 'int', fallback: 16 * 1024 * 1024, help: 'largest accepted picture (decoded)' },
  { name: 'feed-limit', kind: 'int', fallback: 0, help: 'most articles in ArticlesRand; 0 = all' },
  { name: 'model-drip', kind: 'int', fallback: 0, help: 'serve every generated model at this many bytes a second, for tests of slow downloads; 0 = at full speed' },
  { name: 'models-from', kind: 'string', fallback: '', help: 'folder whose GLB files and bundles are served in place of the generated models of the same names (tests give a demo article a model of their own)' },
  { name: 'mail-from', kind: 'string', fallback: 'Habitaro <no-reply@habitaro.app>', help: 'sender of outgoing mail' },
];

function envName(name) {
  return `HABITARO_SERVER_${name.toUpperCase().replace(/-/g, '_')}`;
}

function camel(name) {
  return name.replace(/-([a-z])/g, (_, c) => c.toUpperCase());
}

function convert(option, raw, source) {
  if (option.kind === 'flag') {
    if (raw === true) return true;
    if (/^(1|true|yes|on)$/i.test(raw)) return true;
    if (/^(0|false|no|off|)$/i.test(raw)) return false;
    throw new Error(`${source}: expected a boolean, got "${raw}"`);
  }
  if (option.kind === 'int') {
    if (!/^\d+$/.test(String(raw))) throw new Error(`${source}: expected a non-negative integer, got "${raw}"`);
    return Number(raw);
  }
  return String(raw);
}

function usage() {
  const lines = ['Usage: node main.js [options]', ''];
  for (const o of OPTIONS) {
    const arg = o.kind === 'flag' ? '' : o.kind === 'int' ? ' N' : ' VALUE';
    const shown = o.name.endsWith('password') ? '(set)' : JSON.stringify(o.fallback);
    lines.push(`  --${o.name}${arg}`.padEnd(28) + `${o.help} [${envName(o.name)}; default ${shown}]`);
  }
  return lines.join('\n');
}

/** Reads the settings; command-line options win over the environment. Throws on bad input. */
function parseSettings(argv, env) {
  const settings = {};
  for (const o of OPTIONS) {
    const fromEnv = env[envName(o.name)];
    settings[camel(o.name)] = fromEnv === undefined ? o.fallback : convert(o, fromEnv, envName(o.name));
  }
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--help' || arg === '-h') return { help: usage() };
    const match = /^--([a-z-]+)(?:=(.*))?$/s.exec(arg);
    const option = match && OPTIONS.find((o) => o.name === match[1]);
    if (!option) throw new Error(`unknown option ${arg}\n\n${usage()}`);
    let raw = match[2];
    if (raw === undefined) {
      if (option.kind === 'flag') raw = true;
      else if (i + 1 < argv.length) raw = argv[++i];
      else throw new Error(`option --${option.name} needs a value`);
    }
    settings[camel(option.name)] = convert(option, raw, `--${option.name}`);
  }
  if (settings.port > 65535) throw new Error('--port must be at most 65535');
  if (settings.tokenLifetime < 1) throw new Error('--token-lifetime must be at least 1 second');
  return settings;
}

module.exports = { parseSettings, usage };
