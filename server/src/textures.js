'use strict';
// Tileable material textures drawn from noise: wood, woven fabric and brushed metal. Each set has a
// base colour (sRGB, light tones that the material's colour factor tints), a tangent-space normal
// map and an occlusion-roughness-metallic map (R occlusion, G roughness, B metallic, as glTF reads
// them). Sets are drawn once per process and shared by every model.
const { encodePng } = require('./png');

/** A hash of two lattice coordinates and a seed, in [0, 1). */
function hash(x, y, seed) {
  let h = Math.imul(x, 0x27d4eb2d) ^ Math.imul(y, 0x165667b1) ^ Math.imul(seed, 0x9e3779b1);
  h = Math.imul(h ^ (h >>> 15), 0x85ebca6b);
  h = Math.imul(h ^ (h >>> 13), 0xc2b2ae35);
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

/** Smooth value noise on a lattice that repeats every px cells in x and py cells in y. */
function noise(x, y, px, py, seed) {
  const x0 = Math.floor(x);
  const y0 = Math.floor(y);
  const fx = x - x0;
  const fy = y - y0;
  const sx = fx * fx * (3 - 2 * fx);
  const sy = fy * fy * (3 - 2 * fy);
  const wrap = (v, p) => ((v % p) + p) % p;
  const [ax, bx] = [wrap(x0, px), wrap(x0 + 1, px)];
  const [ay, by] = [wrap(y0, py), wrap(y0 + 1, py)];
  const top = hash(ax, ay, seed) + (hash(bx, ay, seed) - hash(ax, ay, seed)) * sx;
  const bottom = hash(ax, by, seed) + (hash(bx, by, seed) - hash(ax, by, seed)) * sx;
  return top + (bottom - top) * sy;
}

/** Octaves of noise over a tile of [0, 1) squared, with cellsX by cellsY lattice cells at the first. */
function fbm(u, v, cellsX, cellsY, seed, octaves = 3) {
  let sum = 0;
  let weight = 0.5;
  let total = 0;
  for (let o = 0; o < octaves; o++) {
    const fx = cellsX << o;
    const fy = cellsY << o;
    sum += weight * noise(u * fx, v * fy, fx, fy, seed + o);
    total += weight;
    weight *= 0.5;
  }
  return sum / total;
}

const smoothstep = (a, b, x) => {
  const t = Math.min(1, Math.max(0, (x - a) / (b - a)));
  return t * t * (3 - 2 * t);
};
const byte = (v) => Math.max(0, Math.min(255, Math.round(v * 255)));

/**
 * Draws a set from `sample(u, v)`, which returns {colour: [r, g, b] 0..1, height, roughness,
 * metallic, occlusion}; the normal map is the height field's slope times `bumpiness`.
 */
function drawSet(size, sample, bumpiness) {
  const n = size * size;
  const height = new Float32Array(n);
  const colour = Buffer.alloc(n * 3);
  const orm = Buffer.alloc(n * 3);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const s = sample(x / size, y / size);
      const i = y * size + x;
      height[i] = s.height;
      colour[i * 3] = byte(s.colour[0]);
      colour[i * 3 + 1] = byte(s.colour[1]);
      colour[i * 3 + 2] = byte(s.colour[2]);
      orm[i * 3] = byte(s.occlusion);
      orm[i * 3 + 1] = byte(s.roughness);
      orm[i * 3 + 2] = byte(s.metallic);
    }
  }
  const normal = Buffer.alloc(n * 3);
  const at = (x, y) => height[((y + size) % size) * size + ((x + size) % size)];
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      // Green is +V's opposite (up in the picture), as glTF normal maps are read.
      const dx = (at(x + 1, y) - at(x - 1, y)) * bumpiness;
      const dy = (at(x, y - 1) - at(x, y + 1)) * bumpiness;
      const l = Math.hypot(dx, dy, 1);
      const i = (y * size + x) * 3;
      normal[i] = byte((-dx / l) * 0.5 + 0.5);
      normal[i + 1] = byte((-dy / l) * 0.5 + 0.5);
      normal[i + 2] = byte((1 / l) * 0.5 + 0.5);
    }
  }
  const png = (pixels) => encodePng(size, size, pixels, { channels: 3, adaptive: true });
  return { baseColor: png(colour), normal: png(normal), orm: png(orm) };
}

/** Wood: growth rings across V with warped early and late wood, fine pores along U. */
function wood() {
  return drawSet(
    512,
    (u, v) => {
      const warp = fbm(u, v, 2, 4, 11) * 1.4;
      const rings = v * 18 + warp;
      const g = rings - Math.floor(rings);
      const late = smoothstep(0.55, 0.9, g) * (1 - smoothstep(0.95, 1, g));
      const pores = fbm(u, v, 4, 128, 23);
      const board = fbm(u, v, 1, 2, 31);
      const light = (0.93 - 0.28 * late - 0.12 * (pores - 0.5)) * (0.92 + 0.16 * board);
      return {
        colour: [light, light * (0.95 - 0.04 * late), light * (0.9 - 0.08 * late)],
        height: 0.5 - 0.35 * late - 0.25 * smoothstep(0.6, 0.9, pores),
        roughness: 0.5 + 0.18 * late + 0.1 * pores,
        metallic: 0,
        occlusion: 1 - 0.25 * smoothstep(0.6, 0.95, pores),
      };
    },
    3,
  );
}

/** Plain-woven fabric: 64 threads each way, each with its own tone, and a little fuzz. */
function fabric() {
  const threads = 64;
  return drawSet(
    512,
    (u, v) => {
      const cx = u * threads;
      const cy = v * threads;
      const i = Math.floor(cx);
      const j = Math.floor(cy);
      const warpOnTop = (i + j) % 2 === 0;
      const across = warpOnTop ? cx - i : cy - j;
      const along = warpOnTop ? cy - j : cx - i;
      const h = Math.sin(Math.PI * across) * (0.75 + 0.25 * Math.sin(Math.PI * along));
      const tone = warpOnTop ? hash(i, 0, 5) : hash(0, j, 7);
      const fuzz = fbm(u, v, 32, 32, 41);
      const light = 0.78 + 0.14 * h + 0.08 * (tone - 0.5) + 0.06 * (fuzz - 0.5);
      return {
        colour: [light, light, light * 0.98],
        height: h,
        roughness: 0.82 + 0.12 * (1 - h),
        metallic: 0,
        occlusion: 0.72 + 0.28 * h,
      };
    },
    1.2,
  );
}

/** Brushed metal: fine streaks along U. */
function metal() {
  return drawSet(
    256,
    (u, v) => {
      const streak = fbm(u, v, 2, 96, 53);
      const scratch = smoothstep(0.75, 0.9, fbm(u, v, 1, 48, 67));
      return {
        colour: [0.9 + 0.08 * streak, 0.9 + 0.08 * streak, 0.9 + 0.08 * streak],
        height: streak * 0.6 - 0.3 * scratch,
        roughness: 0.22 + 0.16 * streak + 0.1 * scratch,
        metallic: 1,
        occlusion: 1,
      };
    },
    2,
  );
}

const DRAW = { wood, fabric, metal };
const drawn = new Map();

/** The texture set of one family ("wood", "fabric", "metal"), drawn on first use. */
function textureSet(family) {
  if (!drawn.has(family)) {
    const draw = DRAW[family];
    if (!draw) throw new Error(`no textures for ${family}`);
    drawn.set(family, draw());
  }
  return drawn.get(family);
}

/** Metres of surface one repeat of each family's textures covers. */
const TILE_METRES = { wood: 0.6, fabric: 0.12, metal: 0.3 };

module.exports = { textureSet, TILE_METRES };
