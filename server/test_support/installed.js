'use strict';
// Fails the tests at once, with the remedy, when node_modules lags behind package.json (a branch
// that added a package and a worktree that has not installed it yet).
const { dependencies } = require('../package.json');

const missing = Object.keys(dependencies).filter((name) => {
  try {
    require.resolve(name);
    return false;
  } catch (err) {
    if (err.code === 'MODULE_NOT_FOUND') return true;
    throw err;
  }
});
if (missing.length > 0) {
  throw new Error(`npm packages missing from server/node_modules: ${missing.join(', ')}; run scripts/install-deps (npm ci in server/)`);
}
