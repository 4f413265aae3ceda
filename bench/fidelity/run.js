'use strict';
// The fidelity benchmark: every sample model beside the tree and every piece of the demo
// furniture drawn by the app's viewer (fidelity_render) and by the reference renderer
// (reference.js) with the same camera, compared by fidelity_compare. Prints a table; writes the
// frames, a side-by-side sheet of each model and results.json into the output folder.
//
//   node run.js [--build DIR] [--out DIR] [--only TEXT] [--size WxH]

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { openReference } = require('./reference');

const ROOT = path.resolve(__dirname, '..', '..');
// Extensions the reference renderer decodes only with a decoder it would download.
const DOWNLOADED_DECODERS = ['KHR_draco_mesh_compression', 'EXT_meshopt_compression', 'KHR_texture_basisu'];

function parseArguments(argv) {
  const options = { build: path.join(ROOT, 'build', 'release'), out: path.join(ROOT, 'build', 'fidelity'), only: '', size: '360x640' };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i].replace(/^--/, '');
    if (!(name in options) || i + 1 >= argv.length) {
      console.error('usage: node run.js [--build DIR] [--out DIR] [--only TEXT] [--size WxH]');
      process.exit(1);
    }
    options[name] = argv[++i];
  }
  if (!/^\d+x\d+$/.test(options.size)) {
    console.error(`--size wants WxH, got ${options.size}`);
    process.exit(1);
  }
  return options;
}

function glbFilesUnder(folder) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...glbFilesUnder(file));
    else if (entry.name.endsWith('.glb')) found.push(file);
  }
  return found.sort();
}

/** Every model to measure as {name, file}. */
function collectModels(options, scratch) {
  const models = [];
  const shared = path.join(ROOT, '..', 'shared', 'models');
  if (fs.existsSync(shared)) {
    for (const file of glbFilesUnder(shared)) models.push({ name: `shared/${path.relative(shared, file)}`, file });
  } else {
    console.log('skipped: ../shared/models not present');
  }
  const server = path.join(scratch, 'server');
  execFileSync(process.execPath, [path.join(__dirname, 'furniture.js'), server], { stdio: ['ignore', 'ignore', 'inherit'] });
  for (const file of glbFilesUnder(server)) models.push({ name: `server/${path.basename(file)}`, file });
  const maker = path.join(options.build, 'habitaro-furniture');
  if (fs.existsSync(maker)) {
    const app = path.join(scratch, 'furniture');
    execFileSync(maker, [app], { stdio: ['ignore', 'ignore', 'inherit'] });
    for (const file of glbFilesUnder(app)) models.push({ name: `furniture/${path.basename(file)}`, file });
  } else {
    console.log(`skipped: the app's own furniture (${maker} not built)`);
  }
  return models.filter((model) => model.name.includes(options.only));
}

/** The extensions a GLB requires, from its JSON chunk; [] when it is no readable GLB. */
function requiredExtensions(file) {
  try {
    const bytes = fs.readFileSync(file);
    if (bytes.length < 20 || bytes.toString('latin1', 0, 4) !== 'glTF') return [];
    const length = bytes.readUInt32LE(12);
    const json = JSON.parse(bytes.toString('utf8', 20, 20 + length));
    return json.extensionsRequired || [];
  } catch {
    return [];
  }
}

/** The last line of a tool's stdout as JSON; throws with its stderr when it fails. */
function runTool(tool, args) {
  try {
    const out = execFileSync(tool, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 180000 });
    return JSON.parse(out.trim().split('\n').pop());
  } catch (failure) {
    const said = (failure.stderr || '').toString().trim().split('\n').pop();
    throw new Error(said || failure.message);
  }
}

function cameraDifference(asked, used) {
  const finite = ['theta_deg', 'phi_deg', 'radius', 'fov_deg'].every((key) => Number.isFinite(used[key]));
  if (!finite) return `reference camera is not finite: ${JSON.stringify(used)}`;
  const off = [];
  if (Math.abs(asked.theta_deg - used.theta_deg) > 0.05 || Math.abs(asked.phi_deg - used.phi_deg) > 0.05) off.push('orbit angles');
  if (Math.abs(asked.radius - used.radius) > 1e-3 * asked.radius) off.push(`radius ${used.radius.toPrecision(4)}`);
  if (Math.abs(asked.fov_deg - used.fov_deg) > 0.05) off.push(`field of view ${used.fov_deg.toFixed(2)}`);
  return off.length ? `reference camera differs: ${off.join(', ')}` : '';
}

const format = (value, digits) => (value === null || value === undefined ? '-' : value.toFixed(digits));

function printTable(rows) {
  const header = ['model', 'lum app/ref', 'silhouette IoU', 'shadow area app/ref', 'shadow centre px', 'note'];
  const lines = rows.map((r) => [
    r.name,
    format(r.luminance_ratio, 3),
    format(r.silhouette_iou, 3),
    format(r.shadow_area_ratio, 2),
    format(r.shadow_centre_distance_px, 1),
    r.note || '',
  ]);
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => l[i].length)));
  const print = (cells) => console.log(cells.map((c, i) => (i === 0 || i === 5 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ').trimEnd());
  print(header);
  for (const line of lines) print(line);
  const measured = rows.filter((r) => r.silhouette_iou !== undefined);
  const median = (key) => {
    const values = measured.map((r) => r[key]).filter((v) => v !== null && v !== undefined).sort((a, b) => a - b);
    return values.length ? values[Math.floor((values.length - 1) / 2)] : null;
  };
  print([
    `median of ${measured.length} compared`,
    format(median('luminance_ratio'), 3),
    format(median('silhouette_iou'), 3),
    format(median('shadow_area_ratio'), 2),
    format(median('shadow_centre_distance_px'), 1),
    `${rows.length - measured.length} not compared`,
  ]);
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const render = path.join(options.build, 'bench', 'fidelity_render');
  const compare = path.join(options.build, 'bench', 'fidelity_compare');
  for (const tool of [render, compare]) {
    if (!fs.existsSync(tool)) {
      console.error(`${tool} is missing: cmake --build --preset release --target fidelity_render fidelity_compare`);
      process.exit(1);
    }
  }
  const [width, height] = options.size.split('x').map(Number);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'habitaro-fidelity-'));
  const sheets = path.join(options.out, 'sheets');
  fs.mkdirSync(sheets, { recursive: true });
  const rows = [];
  const reference = await openReference({ width, height });
  try {
    for (const model of collectModels(options, scratch)) {
      const slug = model.name.replace(/[^A-Za-z0-9._-]+/g, '_');
      const frames = path.join(options.out, 'frames', slug);
      fs.mkdirSync(frames, { recursive: true });
      const row = { name: model.name };
      rows.push(row);
      let camera;
      try {
        camera = runTool(render, [model.file, frames, '--size', options.size]);
      } catch (failure) {
        row.note = `app: ${failure.message}`;
        continue;
      }
      const needs = requiredExtensions(model.file).filter((e) => DOWNLOADED_DECODERS.includes(e));
      if (needs.length) {
        row.note = `skipped: the reference needs a downloaded decoder (${needs.join(', ')})`;
        continue;
      }
      try {
        const used = await reference.render(model.file, camera, frames);
        row.note = cameraDifference(camera, used);
      } catch (failure) {
        row.note = `reference: ${failure.message}`;
        continue;
      }
      try {
        Object.assign(row, runTool(compare, [frames, path.join(sheets, `${slug}.png`)]));
      } catch (failure) {
        row.note = `compare: ${failure.message}`;
      }
    }
  } finally {
    await reference.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  printTable(rows);
  fs.writeFileSync(path.join(options.out, 'results.json'), `${JSON.stringify(rows, null, 2)}\n`);
  console.log(`sheets (app | reference | difference): ${sheets}`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
