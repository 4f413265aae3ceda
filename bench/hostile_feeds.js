#!/usr/bin/env node
// Peak resident memory of the real app (headless, 1080x1920) signing in as a guest and drawing a
// feed that a hostile backend serves, against the same feed with ordinary content, each run in a
// process of its own so that every figure is that run's own high-water mark:
//
//   node bench/hostile_feeds.js [path/to/habitaro] [--screenshots DIR]
//                                  (default build/release/habitaro; DIR keeps each run's frame)
//
//   huge pictures    eight articles, each with its own 8000x8000 PNG (about 250 KB on the wire)
//     peer           the same eight articles with 512x512 PNGs
//   long name        the first article's name is 60 MB of text
//     peer           the same feed with ordinary names
//
// The backend is a stub in this script: it signs anyone in, answers the feed and serves the
// pictures. The peak is the process's VmHWM, read every 10 ms until it exits.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');

const root = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const shotsAt = args.indexOf('--screenshots');
const screenshots = shotsAt >= 0 ? path.resolve(args.splice(shotsAt, 2)[1]) : null;
const app = path.resolve(args[0] || path.join(root, 'build/release/habitaro'));

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(typed));
  return Buffer.concat([head, typed, tail]);
}

// An RGB PNG of `side` x `side` in stripes of `hue`: every row after the first is "the row above" (filter 2) of zeros, so it compresses to little.
function stripedPng(side, hue) {
  const row = Buffer.alloc(1 + side * 3);
  for (let x = 0; x < side; ++x) {
    const stripe = Math.floor(x / 64) % 2;
    row[1 + x * 3] = stripe ? hue : 255 - hue;
    row[2 + x * 3] = (x * 3) & 255;
    row[3 + x * 3] = stripe ? 40 : 200;
  }
  const same = Buffer.alloc(1 + side * 3);
  same[0] = 2;
  const rows = [row].concat(new Array(side - 1).fill(same));
  const deflate = zlib.deflateSync(Buffer.concat(rows), { level: 9 });
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0);
  ihdr.writeUInt32BE(side, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 2;  // RGB
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk('IHDR', ihdr), chunk('IDAT', deflate),
                        chunk('IEND', Buffer.alloc(0))]);
}

function feedAnswer(base, firstName) {
  const articles = [];
  for (let i = 0; i < 8; ++i) {
    articles.push({
      id: String(i + 1), name: i === 0 ? firstName : `Oak armchair ${i}`, price: String(100 + i),
      description: 'd', imageArticle: [`${base}/p/${i}.png`], ArArticle: 'ar',
      StoreOwner: { id: '1' },
    });
  }
  return JSON.stringify({ data: { ArticlesRand: articles } });
}

const signIn = JSON.stringify({ data: { tokenAuth: {
  success: true, token: 'bench-access', refreshToken: 'bench-refresh', errors: null,
  user: { pk: 1, fullName: 'Guest', email: 'guest@habitaro.app' } } } });

function serve(pictures, firstName) {
  return new Promise((resolve) => {
    let feed = '';
    const server = http.createServer((request, response) => {
      const picture = /^\/p\/(\d)\.png$/.exec(request.url);
      if (picture) {
        response.writeHead(200, { 'Content-Type': 'image/png' });
        response.end(pictures[Number(picture[1])]);
        return;
      }
      let body = '';
      request.on('data', (part) => { body += part; });
      request.on('end', () => {
        response.writeHead(200, { 'Content-Type': 'application/json' });
        if (body.includes('loginQuery')) response.end(signIn);
        else if (body.includes('ArticlesRand')) response.end(feed);
        else response.end('{"data":{}}');
      });
    });
    server.listen(0, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      feed = feedAnswer(base, firstName);
      resolve({ server, endpoint: `${base}/graphql` });
    });
  });
}

function peakKilobytes(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const found = /VmHWM:\s+(\d+) kB/.exec(status);
    return found ? Number(found[1]) : 0;
  } catch {
    return 0;  // it has just exited
  }
}

async function measure(name, pictures, firstName) {
  const { server, endpoint } = await serve(pictures, firstName);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'habitaro-bench-'));
  const script = path.join(folder, 'feed.scn');
  fs.writeFileSync(script, [
    'launch', 'tap FirstPageUI/Click_Log_as_a_Guest', 'wait-net 120', 'expect-page MainArticlesPageUI',
    'frames 2', `screenshot ${path.join(folder, 'feed.png')}`, 'frames 30', ''].join('\n'));
  const child = spawn(app, ['--headless', '--endpoint', endpoint, '--script', script],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  child.stdout.on('data', (part) => { output += part; });
  let peak = 0;
  const poll = setInterval(() => { peak = Math.max(peak, peakKilobytes(child.pid)); }, 10);
  const code = await new Promise((resolve) => child.on('exit', resolve));
  clearInterval(poll);
  server.close();
  const verdict = /scenario: .*/.exec(output);
  if (screenshots) {
    fs.mkdirSync(screenshots, { recursive: true });
    fs.copyFileSync(path.join(folder, 'feed.png'), path.join(screenshots, `${name.replace(/ /g, '-')}.png`));
  }
  fs.rmSync(folder, { recursive: true, force: true });
  if (code !== 0) throw new Error(`${name}: the app exited ${code}: ${verdict ? verdict[0] : output}`);
  return peak / 1024;
}

async function main() {
  const huge = [];
  const small = [];
  for (let i = 0; i < 8; ++i) {
    huge.push(stripedPng(8000, 30 * i));
    small.push(stripedPng(512, 30 * i));
  }
  const longName = 'Sofa '.repeat(12 * 1000 * 1000);  // 60,000,000 bytes
  const rows = [
    ['8 pictures 8000x8000', await measure('huge', huge, 'Oak armchair 0')],
    ['  peer: 8 pictures 512x512', await measure('small', small, 'Oak armchair 0')],
    ['first name 60 MB', await measure('long name', small, longName)],
    ['  peer: ordinary names', await measure('names', small, 'Oak armchair 0')],
  ];
  console.log(`pictures on the wire: ${(huge[0].length / 1024).toFixed(0)} KB each (8000x8000)`);
  for (const [label, megabytes] of rows) {
    console.log(`${label.padEnd(30)} peak RSS ${megabytes.toFixed(1).padStart(7)} MB`);
  }
  console.log(`ratios: huge pictures / peer ${(rows[0][1] / rows[1][1]).toFixed(2)}, ` +
              `long name / peer ${(rows[2][1] / rows[3][1]).toFixed(2)}`);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
