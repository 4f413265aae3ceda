'use strict';
// The reference renderer: Debian's chromium, headless, showing the model viewer element of
// @google/model-viewer from node_modules, with a neutral environment, neutral tone mapping, a
// contact shadow of intensity 1 and a plain background. Everything it loads comes from a server
// on 127.0.0.1 that this module starts; any other request is refused.

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.FIDELITY_CHROMIUM || '/usr/bin/chromium';
const VIEWER_SCRIPT = path.join(__dirname, 'node_modules', '@google', 'model-viewer', 'dist', 'model-viewer.min.js');
const KEY_COLOUR = 'rgb(255, 0, 255)'; // the silhouette frames' background, as fidelity_render's

const PAGE = `<!doctype html>
<html><head><meta charset="utf-8">
<style>html, body { margin: 0; padding: 0; overflow: hidden; background: #000; }
model-viewer { display: block; --poster-color: transparent; --progress-bar-height: 0; }</style>
<script type="module" src="/model-viewer.min.js"></script></head>
<body><model-viewer id="viewer" loading="eager" reveal="auto" interaction-prompt="none"
  environment-image="neutral" tone-mapping="neutral" shadow-intensity="1" shadow-softness="1"
  interpolation-decay="1" min-field-of-view="1deg" max-field-of-view="120deg"></model-viewer></body></html>`;

/** Serves the page, the viewer's script and the models given to `serve()` on 127.0.0.1. */
function startServer() {
  const models = new Map();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (url.pathname === '/') {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(PAGE);
    } else if (url.pathname === '/model-viewer.min.js') {
      response.writeHead(200, { 'content-type': 'text/javascript' });
      fs.createReadStream(VIEWER_SCRIPT).pipe(response);
    } else if (models.has(url.pathname)) {
      response.writeHead(200, { 'content-type': 'model/gltf-binary' });
      fs.createReadStream(models.get(url.pathname)).pipe(response);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      let next = 0;
      resolve({
        base,
        serve(file) {
          const name = `/models/${next++}/${path.basename(file)}`;
          models.set(name, file);
          return base + name;
        },
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Runs in the page: the camera set, the field of view corrected until the viewer uses the one
// asked for (it widens the attribute's value for models wider than the frame), and two frames
// drawn. Returns the camera the viewer reports.
async function setCameraInPage(camera) {
  const viewer = document.getElementById('viewer');
  const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const radians = (deg) => (deg * Math.PI) / 180;
  viewer.cameraOrbit = `${camera.theta_deg}deg ${camera.phi_deg}deg ${camera.radius}m`;
  viewer.cameraTarget = `${camera.target[0]}m ${camera.target[1]}m ${camera.target[2]}m`;
  // The far plane follows the largest orbit allowed: a generous one would clip the model near.
  viewer.minCameraOrbit = 'auto 0deg 0m';
  viewer.maxCameraOrbit = `auto 180deg ${camera.radius * 1.5}m`;
  let asked = camera.fov_deg;
  for (let attempt = 0; attempt < 4; attempt++) {
    viewer.fieldOfView = `${asked}deg`;
    await viewer.updateComplete;
    viewer.jumpCameraToGoal();
    await frame();
    const used = viewer.getFieldOfView();
    if (Math.abs(used - camera.fov_deg) < 0.005) break;
    const widening = Math.tan(radians(used) / 2) / Math.tan(radians(asked) / 2);
    asked = (2 * Math.atan(Math.tan(radians(camera.fov_deg) / 2) / widening) * 180) / Math.PI;
  }
  viewer.jumpCameraToGoal();
  await frame();
  await frame();
  const orbit = viewer.getCameraOrbit();
  const target = viewer.getCameraTarget();
  return {
    theta_deg: (orbit.theta * 180) / Math.PI,
    phi_deg: (orbit.phi * 180) / Math.PI,
    radius: orbit.radius,
    target: [target.x, target.y, target.z],
    fov_deg: viewer.getFieldOfView(),
  };
}

/** A chromium with one page of the viewer, `width` x `height` CSS pixels at one device pixel each. */
async function openReference({ width, height }) {
  const server = await startServer();
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
  });
  // A fresh page for every model: a model that leaves the element in a bad state (a camera of
  // NaN from infinite bounds) spoils nothing after it.
  async function openPage() {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.setRequestInterception(true);
    page.on('request', (request) => (request.url().startsWith(server.base) ? request.continue() : request.abort()));
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${server.base}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => customElements.get('model-viewer') !== undefined, { timeout: 30000 });
    await page.evaluate((w, h) => {
      const viewer = document.getElementById('viewer');
      viewer.style.width = `${w}px`;
      viewer.style.height = `${h}px`;
    }, width, height);
    return page;
  }
  // The frame once it has stopped changing (the model's fade-in, the shadow's bake): two shots
  // 200 ms apart that are the same, at most 20 tries.
  async function shot(page, file) {
    const take = () => page.screenshot({ clip: { x: 0, y: 0, width, height }, type: 'png' });
    let last = await take();
    for (let attempt = 0; attempt < 20; attempt++) {
      await new Promise((done) => setTimeout(done, 200));
      const next = await take();
      if (next.equals(last)) break;
      last = next;
    }
    fs.writeFileSync(file, last);
  }
  const setLook = (page, background, shadow) =>
    page.evaluate((colour, intensity) => {
      const viewer = document.getElementById('viewer');
      viewer.style.backgroundColor = colour;
      viewer.shadowIntensity = intensity;
      return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done))));
    }, background, shadow);

  async function renderOn(page, modelFile, camera, outDir) {
    const floor = `rgb(${camera.floor_rgb.map((c) => Math.round(c)).join(', ')})`;
    await setLook(page, floor, 1);
    await shot(page, path.join(outDir, 'ref-floor.png'));
    const loaded = await page.evaluate(
      (url) =>
        new Promise((done) => {
          const viewer = document.getElementById('viewer');
          const timer = setTimeout(() => done('no load event in 60 s'), 60000);
          viewer.addEventListener('load', () => { clearTimeout(timer); done(''); }, { once: true });
          viewer.addEventListener('error', (event) => {
            clearTimeout(timer);
            done(`error: ${event.detail && event.detail.sourceError ? event.detail.sourceError : event.detail?.type}`);
          }, { once: true });
          viewer.src = url;
        }),
      server.serve(modelFile),
    );
    if (loaded) throw new Error(`the reference renderer did not load it (${loaded}) ${page.errors.join('; ')}`);
    const used = await page.evaluate(setCameraInPage, camera);
    await page.waitForFunction(() => document.getElementById('viewer').modelIsVisible, { timeout: 30000 });
    await setLook(page, floor, 1);
    await shot(page, path.join(outDir, 'ref.png'));
    await setLook(page, KEY_COLOUR, 0);
    await shot(page, path.join(outDir, 'ref-mask.png'));
    return used;
  }

  return {
    /**
     * Draws `modelFile` with `camera` (fidelity_render's) into `outDir`: ref.png (as shown),
     * ref-mask.png (no shadow, over the key colour) and ref-floor.png (the bare background).
     * Returns the camera the viewer used; throws when the model does not load.
     */
    async render(modelFile, camera, outDir) {
      const page = await openPage();
      try {
        return await renderOn(page, modelFile, camera, outDir);
      } finally {
        await page.close();
      }
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

module.exports = { openReference };
