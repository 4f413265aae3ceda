'use strict';
// Furniture shapes from rounded parts. Metres, Y up, standing on y = 0, the front facing +Z. Each
// part is added to the mesh of a role ("upholstery", "linen", "wood", "painted", "metal", "glass");
// the roles become the model's materials. `detail` scales every subdivision (2 gives about four
// times the triangles).
const { at, Mesh, Profile, roundedBox, roundedCylinder, torus, sphere, lathe } = require('./geometry');

const HALF_PI = Math.PI / 2;

/** Collects the parts of one piece, one mesh per role. */
class Piece {
  constructor(detail, tiles) {
    this.detail = detail;
    this.tiles = tiles; // role -> metres of surface per texture repeat
    this.meshes = new Map();
  }

  n(count) {
    return Math.max(1, Math.round(count * this.detail));
  }

  mesh(role) {
    if (!this.meshes.has(role)) this.meshes.set(role, new Mesh());
    return this.meshes.get(role);
  }

  add(role, mesh, place) {
    this.mesh(role).add(mesh, place);
    return this;
  }

  /** A rounded box whose centre is at `place`. */
  box(role, place, sx, sy, sz, { radius = 0.01, bulge = 0, bevel = 4, flat = 4, grain } = {}) {
    const mesh = roundedBox(sx, sy, sz, { radius, bulge, bevel: this.n(bevel), flat: this.n(flat), grain, tile: this.tiles[role] });
    return this.add(role, mesh, place);
  }

  /** An upright (tapered) cylinder standing at `place`. */
  cylinder(role, place, radius, height, { radiusTop = radius, rim = 0.004, segments = 24, sideSteps = 4, rimSteps = 3 } = {}) {
    const mesh = roundedCylinder(radius, height, {
      radiusTop, rim, segments: this.n(segments), sideSteps: this.n(sideSteps), rimSteps: this.n(rimSteps), tile: this.tiles[role],
    });
    return this.add(role, mesh, place);
  }

  /** A horizontal rod along X, centred at `place`. */
  rodX(role, place, radius, length, options) {
    return this.cylinder(role, place.rz(-HALF_PI).move(0, -length / 2, 0), radius, length, options);
  }

  /** A horizontal rod along Z, centred at `place`. */
  rodZ(role, place, radius, length, options) {
    return this.cylinder(role, place.rx(HALF_PI).move(0, -length / 2, 0), radius, length, options);
  }

  torus(role, place, radius, tube, { segments = 48, tubeSegments = 12, from, to } = {}) {
    return this.add(role, torus(radius, tube, { segments: this.n(segments), tubeSegments: this.n(tubeSegments), from, to, tile: this.tiles[role] }), place);
  }

  sphere(role, place, radius, { segments = 16, rings = 8 } = {}) {
    return this.add(role, sphere(radius, { segments: this.n(segments), rings: this.n(rings), tile: this.tiles[role] }), place);
  }

  lathe(role, place, profile, segments) {
    return this.add(role, lathe(profile, this.n(segments), { tile: this.tiles[role] }), place);
  }

  /** A leg from the floor up to `height`, narrowing towards the floor. */
  leg(role, x, z, height, radius) {
    return this.cylinder(role, at(x, 0, z), radius * 0.7, height, { radiusTop: radius, rim: radius * 0.3 });
  }
}

const has = (name, ...words) => words.some((w) => name.toLowerCase().includes(w));

function sofa(p, { name, metalFrame }) {
  const seats = has(name, 'loveseat', 'bench') ? 2 : has(name, 'modular') ? 4 : has(name, 'armchair', 'lounge', 'chair') ? 1 : 3;
  const arm = seats === 1 ? 0.16 : 0.18;
  const seat = seats === 1 ? 0.6 : 0.62;
  const w = seat * seats + arm * 2;
  const d = 0.9;
  const legH = 0.12;
  const frame = metalFrame ? 'metal' : 'wood';
  for (const x of [-w / 2 + 0.08, w / 2 - 0.08]) for (const z of [-d / 2 + 0.08, d / 2 - 0.08]) p.leg(frame, x, z, legH, 0.022);
  p.box('upholstery', at(0, legH + 0.11, 0), w, 0.22, d, { radius: 0.03 });
  for (const s of [-1, 1]) p.box('upholstery', at(s * (w / 2 - arm / 2), legH + 0.31, 0.01), arm, 0.62, d - 0.02, { radius: 0.07, flat: 6 });
  p.box('upholstery', at(0, legH + 0.36, -d / 2 + 0.09), w - 0.02, 0.72, 0.18, { radius: 0.05, flat: 6 });
  const inner = (w - arm * 2) / seats;
  for (let i = 0; i < seats; i++) {
    const x = -w / 2 + arm + inner * (i + 0.5);
    p.box('upholstery', at(x, legH + 0.22 + 0.075, 0.09), inner - 0.012, 0.15, d - 0.2, { radius: 0.05, bulge: 0.025, flat: 8 });
    // Back cushions are built lying down (their puffy side up) and stood up, leaning back.
    p.box('upholstery', at(x, legH + 0.6, -d / 2 + 0.26).rx(-0.16).rx(HALF_PI), inner - 0.02, 0.16, 0.44, { radius: 0.05, bulge: 0.03, flat: 8 });
  }
}

function chair(p, { name, metalFrame }) {
  const scale = has(name, 'mini') ? 0.7 : 1;
  const frame = metalFrame ? 'metal' : 'wood';
  const w = 0.46 * scale;
  const seatY = 0.45 * scale;
  const half = w / 2 - 0.03;
  for (const x of [-half, half]) for (const z of [-half, half]) p.leg(frame, x, z, seatY - 0.02, 0.018);
  for (const z of [-half, half]) p.rodX(frame, at(0, 0.16 * scale, z), 0.009, 2 * half);
  for (const x of [-half, half]) p.rodZ(frame, at(x, 0.22 * scale, 0), 0.009, 2 * half);
  p.box('wood', at(0, seatY, 0), w, 0.035, w, { radius: 0.012, grain: 0 });
  p.box('upholstery', at(0, seatY + 0.04, 0.01), w - 0.03, 0.045, w - 0.04, { radius: 0.02, bulge: 0.012, flat: 8 });
  const backTop = seatY + 0.45 * scale;
  for (const x of [-half, half]) p.cylinder(frame, at(x, seatY, -half).rx(-0.08), 0.014, backTop - seatY, { radiusTop: 0.012 });
  p.box('wood', at(0, backTop - 0.05, -half - 0.035).rx(-0.08), 2 * half + 0.04, 0.09, 0.024, { radius: 0.01, grain: 0 });
  for (let i = 1; i <= 4; i++) p.cylinder(frame, at(-half + (2 * half * i) / 5, seatY + 0.02, -half).rx(-0.08), 0.007, backTop - seatY - 0.1);
}

function stool(p, { name }) {
  const height = has(name, 'bar', 'counter') ? 0.72 : has(name, 'step') ? 0.3 : 0.45;
  const radius = 0.18;
  const spread = radius * 0.85;
  for (let i = 0; i < 4; i++) {
    const a = Math.PI / 4 + (i * Math.PI) / 2;
    // Splayed legs: each leans out by a few degrees from under the seat.
    p.cylinder('wood', at(Math.sin(a) * spread * 0.7, 0, Math.cos(a) * spread * 0.7).ry(a).rx(-0.08), 0.014, height - 0.03, { radiusTop: 0.02, segments: 32, sideSteps: 8 });
  }
  p.torus('metal', at(0, height * 0.35, 0), spread * 0.72, 0.008, { segments: 64, tubeSegments: 12 });
  p.cylinder('wood', at(0, height - 0.035, 0), radius, 0.035, { rim: 0.008, segments: 64, rimSteps: 6 });
  const cushion = new Profile().point(0, 0, 0, -1).arc(radius - 0.02, 0.02, 0.02, -HALF_PI, 0, 6).dome(0, 0.02, radius, 0.035, 24);
  p.lathe('upholstery', at(0, height, 0), cushion, 64);
}

function table(p, { name, metalFrame }) {
  const low = has(name, 'coffee', 'play');
  const height = low ? (has(name, 'play') ? 0.5 : 0.42) : 0.75;
  const round = has(name, 'bistro', 'coffee');
  const frame = metalFrame ? 'metal' : 'wood';
  const topRole = metalFrame ? 'glass' : 'wood';
  if (round) {
    const radius = low ? 0.45 : 0.4;
    p.cylinder(topRole, at(0, height - 0.03, 0), radius, 0.03, { rim: 0.01, segments: 96, rimSteps: 6 });
    p.cylinder(frame, at(0, 0, 0), 0.24, 0.03, { radiusTop: 0.2, rim: 0.008, segments: 64, rimSteps: 6 });
    p.cylinder(frame, at(0, 0.03, 0), 0.045, height - 0.08, { radiusTop: 0.035, segments: 48, sideSteps: 12 });
    p.cylinder(frame, at(0, height - 0.05, 0), 0.14, 0.02, { rim: 0.006, segments: 64 });
    p.torus(frame, at(0, height - 0.04, 0), radius - 0.05, 0.01, { segments: 96 });
    return;
  }
  const [w, d] = has(name, 'farmhouse') ? [2.2, 0.95] : has(name, 'folding') ? [1.2, 0.7] : has(name, 'play') ? [1.0, 0.6] : [1.6, 0.9];
  p.box(topRole, at(0, height - 0.018, 0), w, 0.036, d, { radius: 0.012, grain: 0, flat: 8 });
  if (metalFrame) p.box('metal', at(0, height - 0.045, 0), w - 0.04, 0.02, d - 0.04, { radius: 0.006 });
  const inset = 0.07;
  for (const x of [-w / 2 + inset, w / 2 - inset]) for (const z of [-d / 2 + inset, d / 2 - inset]) p.leg(frame, x, z, height - 0.04, 0.028);
  for (const z of [-d / 2 + inset, d / 2 - inset]) p.box(frame, at(0, height - 0.09, z), w - 2 * inset, 0.09, 0.022, { radius: 0.006, grain: 0 });
  for (const x of [-w / 2 + inset, w / 2 - inset]) p.box(frame, at(x, height - 0.09, 0), 0.022, 0.09, d - 2 * inset, { radius: 0.006, grain: 2 });
}

function desk(p, { metalFrame }) {
  const [w, d, height] = [1.4, 0.7, 0.75];
  const frame = metalFrame ? 'metal' : 'wood';
  p.box('wood', at(0, height - 0.018, 0), w, 0.036, d, { radius: 0.01, grain: 0, flat: 8 });
  cabinet(p, { w: 0.42, h: height - 0.04, d: d - 0.04, rows: 3, x: w / 2 - 0.23, top: false });
  for (const z of [-d / 2 + 0.06, d / 2 - 0.06]) p.leg(frame, -w / 2 + 0.06, z, height - 0.036, 0.025);
  p.rodZ(frame, at(-w / 2 + 0.06, 0.12, 0), 0.012, d - 0.12);
}

/**
 * A carcass with drawers (`rows`) or doors, on legs or a plinth; `x` moves it sideways (a desk's
 * drawer block). The body takes the article's colour ("painted"), the top and legs are wood.
 */
function cabinet(p, { w, h, d, rows = 0, doors = 0, x = 0, top = true, legs = 0.1, mirror = false, frame = 'wood' }) {
  const bodyH = h - legs - (top ? 0.03 : 0);
  const y0 = legs;
  p.box('painted', at(x, y0 + bodyH / 2, 0), w, bodyH, d, { radius: 0.01, flat: 6 });
  if (top) p.box('wood', at(x, h - 0.015, 0.005), w + 0.03, 0.03, d + 0.02, { radius: 0.01, grain: 0, flat: 6 });
  if (legs > 0) {
    for (const lx of [x - w / 2 + 0.05, x + w / 2 - 0.05]) for (const z of [-d / 2 + 0.05, d / 2 - 0.05]) p.leg(frame, lx, z, legs + 0.005, 0.02);
  }
  const gap = 0.006;
  const front = d / 2 + 0.009;
  if (rows > 0) {
    const rowH = (bodyH - 0.04) / rows;
    for (let r = 0; r < rows; r++) {
      const cy = y0 + 0.02 + rowH * (r + 0.5);
      p.box('painted', at(x, cy, front), w - 0.04, rowH - gap, 0.02, { radius: 0.006, flat: 6 });
      p.rodX('metal', at(x, cy + rowH * 0.15, front + 0.03), 0.007, Math.min(0.16, w * 0.3), { segments: 16 });
      for (const s of [-1, 1]) p.cylinder('metal', at(x + s * Math.min(0.07, w * 0.13), cy + rowH * 0.15, front + 0.008).rx(HALF_PI), 0.005, 0.02, { segments: 12 });
    }
  }
  if (doors > 0) {
    const doorW = (w - 0.04) / doors;
    for (let i = 0; i < doors; i++) {
      const cx = x - w / 2 + 0.02 + doorW * (i + 0.5);
      p.box(mirror && i === 0 ? 'mirror' : 'painted', at(cx, y0 + bodyH / 2, front), doorW - gap, bodyH - 0.04, 0.02, { radius: 0.006, flat: 6 });
      const hx = cx + (i % 2 === 0 ? 1 : -1) * (doorW / 2 - 0.05);
      p.cylinder('metal', at(hx, y0 + bodyH / 2 - 0.12, front + 0.025), 0.008, 0.24, { segments: 16 });
    }
  }
}

function storage(p, { name, kind, metalFrame }) {
  const frame = metalFrame ? 'metal' : 'wood';
  if (kind === 'wardrobe') {
    const kids = has(name, 'kids');
    cabinet(p, { w: kids ? 0.9 : 1.1, h: kids ? 1.5 : 1.95, d: 0.58, doors: 2, mirror: has(name, 'mirror'), frame });
  } else if (kind === 'island') {
    cabinet(p, { w: has(name, 'compact') ? 1.2 : 1.8, h: 0.9, d: 0.9, rows: 3, legs: 0.06, frame });
    p.box('wood', at(0, 0.915, 0.12), has(name, 'compact') ? 1.3 : 1.9, 0.03, 1.15, { radius: 0.01, grain: 0, flat: 8 });
  } else if (has(name, 'sideboard', 'tv', 'bench')) {
    cabinet(p, { w: 1.5, h: has(name, 'tv', 'bench') ? 0.5 : 0.8, d: 0.45, doors: 3, frame });
  } else if (has(name, 'night', 'bedside')) {
    cabinet(p, { w: 0.45, h: 0.55, d: 0.4, rows: 2, frame });
  } else if (has(name, 'console')) {
    cabinet(p, { w: 1.1, h: 0.8, d: 0.35, rows: 1, legs: 0.45, frame });
  } else {
    cabinet(p, { w: has(name, 'filing') ? 0.45 : 0.9, h: has(name, 'pantry') ? 1.4 : 0.95, d: 0.45, rows: 3, frame });
  }
}

function bed(p, { name, metalFrame, kind }) {
  const crib = kind === 'crib';
  const w = crib ? 0.66 : has(name, 'king') ? 1.9 : has(name, 'queen') ? 1.7 : has(name, 'double') ? 1.5 : 1.0;
  const l = crib ? 1.24 : 2.1;
  const frame = metalFrame ? 'metal' : 'wood';
  const railY = crib ? 0.3 : 0.28;
  for (const x of [-w / 2, w / 2]) for (const z of [-l / 2, l / 2]) p.leg(frame, x, z, crib ? 0.9 : railY + 0.06, 0.03);
  for (const s of [-1, 1]) p.box(frame, at((s * w) / 2, railY, 0), 0.04, 0.16, l - 0.06, { radius: 0.012, grain: 2, flat: 6 });
  p.box(frame, at(0, railY, l / 2), w - 0.06, 0.16, 0.04, { radius: 0.012, grain: 0, flat: 6 });
  p.box('linen', at(0, railY + 0.14, 0.02), w - 0.06, 0.18, l - 0.1, { radius: 0.06, bulge: 0.02, flat: 10 });
  if (crib) {
    for (const z of [-l / 2, l / 2]) {
      p.box(frame, at(0, 0.86, z), w, 0.04, 0.04, { radius: 0.012, grain: 0 });
      for (let i = 1; i < 6; i++) p.cylinder(frame, at(-w / 2 + (w * i) / 6, railY, z), 0.011, 0.56, { segments: 16 });
    }
    for (const x of [-w / 2, w / 2]) {
      p.box(frame, at(x, 0.86, 0), 0.04, 0.04, l, { radius: 0.012, grain: 2 });
      for (let i = 1; i < 11; i++) p.cylinder(frame, at(x, railY, -l / 2 + (l * i) / 11), 0.011, 0.56, { segments: 16 });
    }
    return;
  }
  // Headboard: an upholstered panel stood up, with buttons in rows.
  const headH = 0.75;
  p.box('upholstery', at(0, 0.35 + headH / 2, -l / 2 - 0.04).rx(HALF_PI), w + 0.1, 0.1, headH, { radius: 0.04, bulge: 0.02, flat: 10 });
  for (let r = 0; r < 2; r++) {
    for (let c = 0; c < 5; c++) p.sphere('upholstery', at(-w / 2 + ((w + 0.1) * (c + 0.5)) / 5 - 0.05, 0.6 + r * 0.28, -l / 2 + 0.01).rx(HALF_PI), 0.012);
  }
  p.box('upholstery', at(0, railY + 0.25, 0.3), w - 0.02, 0.06, l * 0.6, { radius: 0.03, bulge: 0.015, flat: 10 });
  const pillows = w > 1.2 ? 2 : 1;
  for (let i = 0; i < pillows; i++) {
    const x = pillows === 1 ? 0 : (i - 0.5) * (w / 2);
    p.box('linen', at(x, railY + 0.28, -l / 2 + 0.28), w / pillows - 0.12, 0.1, 0.38, { radius: 0.045, bulge: 0.03, flat: 8 });
  }
}

function shelf(p, { metalFrame }) {
  const [w, h, d] = [0.8, 1.8, 0.34];
  const shelves = 5;
  if (metalFrame) {
    for (const x of [-w / 2, w / 2]) for (const z of [-d / 2, d / 2]) p.cylinder('metal', at(x, 0, z), 0.012, h, { segments: 16, sideSteps: 8 });
  } else {
    for (const x of [-w / 2, w / 2]) p.box('wood', at(x, h / 2, 0), 0.022, h, d, { radius: 0.006, grain: 1, flat: 4 });
    p.box('wood', at(0, h / 2, -d / 2 + 0.005), w, h, 0.01, { radius: 0.003, grain: 1 });
  }
  const inner = w - 0.024;
  for (let i = 0; i < shelves; i++) {
    const y = 0.04 + (i * (h - 0.06)) / (shelves - 1);
    p.box('wood', at(0, y, 0), metalFrame ? w + 0.02 : inner, 0.025, d, { radius: 0.006, grain: 0 });
    if (i === shelves - 1) break;
    // Cloth-bound books in the article's colour, of a few heights.
    let x = -inner / 2 + 0.02;
    for (let b = 0; x < inner / 2 - 0.06 && b < 14; b++) {
      const thick = 0.025 + ((b * 7 + i * 3) % 5) * 0.006;
      const tall = 0.2 + ((b * 5 + i) % 4) * 0.025;
      if ((b + i) % 6 !== 5) p.box('upholstery', at(x + thick / 2, y + 0.0125 + tall / 2, 0.02), thick, tall, d * 0.7, { radius: 0.004, bevel: 2, flat: 2 });
      x += thick + 0.004;
    }
  }
}

function lamp(p, { name }) {
  const arc = has(name, 'arc');
  const small = has(name, 'reading', 'bedside', 'nightlight', 'pendant');
  const height = small ? 0.5 : 1.55;
  const base = small ? 0.09 : 0.16;
  p.cylinder('metal', at(0, 0, 0), base, 0.03, { radiusTop: base * 0.9, rim: 0.01, segments: 64, rimSteps: 6 });
  let top = at(0, height, 0);
  if (arc) {
    // Upright stem, then a quarter circle out to the front, the shade hanging from its end.
    const bend = 0.5;
    p.cylinder('metal', at(0, 0.03, 0), 0.012, height - 0.03, { segments: 24, sideSteps: 12 });
    p.torus('metal', at(0, height, bend).rz(HALF_PI), bend, 0.012, { segments: 64, from: HALF_PI, to: Math.PI });
    const hang = 0.15;
    p.cylinder('metal', at(0, height + bend - hang, bend), 0.004, hang, { segments: 12 });
    top = at(0, height + bend - hang, bend);
  } else {
    p.cylinder('metal', at(0, 0.03, 0), small ? 0.008 : 0.012, height - 0.03, { segments: 24, sideSteps: 12 });
  }
  const shadeR = small ? 0.13 : 0.22;
  const shadeH = small ? 0.16 : 0.28;
  const dome = has(name, 'pendant', 'arc');
  const shade = new Profile();
  if (dome) {
    // A dome: thin shell of a quarter sphere, open below.
    shade.arc(0, 0, shadeR, 0, HALF_PI, 24).arc(0, 0, shadeR - 0.006, HALF_PI, 0, 24);
    shade.arc(shadeR - 0.003, 0, 0.003, Math.PI, Math.PI * 2, 4);
  } else {
    // A drum: a slanted band with rolled rims, open above and below.
    const [rb, rt] = [shadeR, shadeR * 0.7];
    shade.arc(rb, 0, 0.003, -Math.PI, 0, 4).point(rt + 0.003, shadeH, 1, (rb - rt) / shadeH).arc(rt, shadeH, 0.003, 0, Math.PI, 4);
    shade.point(rb - 0.003, 0, -1, -(rb - rt) / shadeH);
  }
  p.lathe('upholstery', top.move(0, dome ? -shadeR * 0.6 : -shadeH * 0.6, 0), shade, 160);
  p.sphere('glass', top.move(0, dome ? -shadeR * 0.45 : -shadeH * 0.35, 0), small ? 0.03 : 0.045, { segments: 64, rings: 32 });
  p.cylinder('metal', top.move(0, dome ? -shadeR * 0.18 : -shadeH * 0.15, 0), 0.018, 0.04, { segments: 24 });
}

const BUILDERS = {
  sofa,
  armchair: sofa,
  chair,
  stool,
  table,
  desk,
  bed,
  crib: bed,
  shelf,
  lamp,
  cabinet: storage,
  wardrobe: storage,
  island: storage,
};

/** The parts of one piece: a Map from role to mesh. */
function buildPiece(kind, { name = '', metalFrame = false, detail = 1, tiles = {} } = {}) {
  const build = BUILDERS[kind];
  if (!build) throw new Error(`unknown furniture kind ${kind}`);
  const piece = new Piece(detail, tiles);
  build(piece, { name: kind === 'armchair' && !has(name, 'chair') ? `${name} armchair` : name, metalFrame, kind });
  return piece.meshes;
}

module.exports = { buildPiece };
