'use strict';
// Triangle meshes for furniture: rounded boxes (with puffy cushion tops) and surfaces of revolution
// (rounded cylinders, tapered legs, tori, spheres, lamp shades). Metres, Y up, counter-clockwise
// triangles seen from outside. Texture coordinates are in metres divided by the texture's tile
// size, with U along the grain (the long axis of a board, the length of a leg).

/** A rigid placement: a 3x3 rotation (row-major) and a translation. */
class Place {
  constructor(r = [1, 0, 0, 0, 1, 0, 0, 0, 1], t = [0, 0, 0]) {
    this.r = r;
    this.t = t;
  }

  /** This placement followed by a rotation about the local axis (0 X, 1 Y, 2 Z). */
  rotate(axis, angle) {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    const m = [
      [1, 0, 0, 0, c, -s, 0, s, c],
      [c, 0, s, 0, 1, 0, -s, 0, c],
      [c, -s, 0, s, c, 0, 0, 0, 1],
    ][axis];
    const a = this.r;
    const r = new Array(9);
    for (let i = 0; i < 3; i++) {
      for (let j = 0; j < 3; j++) r[i * 3 + j] = a[i * 3] * m[j] + a[i * 3 + 1] * m[3 + j] + a[i * 3 + 2] * m[6 + j];
    }
    return new Place(r, this.t);
  }

  rx(angle) {
    return this.rotate(0, angle);
  }

  ry(angle) {
    return this.rotate(1, angle);
  }

  rz(angle) {
    return this.rotate(2, angle);
  }

  /** This placement followed by a move along the local axes. */
  move(x, y, z) {
    const [p] = this.apply([x, y, z], [0, 0, 0]);
    return new Place(this.r, p);
  }

  apply(p, n) {
    const r = this.r;
    const t = this.t;
    return [
      [r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + t[0], r[3] * p[0] + r[4] * p[1] + r[5] * p[2] + t[1], r[6] * p[0] + r[7] * p[1] + r[8] * p[2] + t[2]],
      [r[0] * n[0] + r[1] * n[1] + r[2] * n[2], r[3] * n[0] + r[4] * n[1] + r[5] * n[2], r[6] * n[0] + r[7] * n[1] + r[8] * n[2]],
    ];
  }
}

const at = (x, y, z) => new Place(undefined, [x, y, z]);

class Mesh {
  constructor() {
    this.positions = [];
    this.normals = [];
    this.uvs = [];
    this.indices = [];
  }

  get vertexCount() {
    return this.positions.length / 3;
  }

  get triangleCount() {
    return this.indices.length / 3;
  }

  vertex(p, n, u, v) {
    this.positions.push(p[0], p[1], p[2]);
    this.normals.push(n[0], n[1], n[2]);
    this.uvs.push(u, v);
    return this.vertexCount - 1;
  }

  /** Appends `mesh` moved by `place`. */
  add(mesh, place = at(0, 0, 0)) {
    const base = this.vertexCount;
    for (let i = 0; i < mesh.vertexCount; i++) {
      const [p, n] = place.apply(mesh.positions.slice(i * 3, i * 3 + 3), mesh.normals.slice(i * 3, i * 3 + 3));
      this.vertex(p, n, mesh.uvs[i * 2], mesh.uvs[i * 2 + 1]);
    }
    for (const index of mesh.indices) this.indices.push(base + index);
    return this;
  }
}

function normalize(v) {
  const l = Math.hypot(v[0], v[1], v[2]) || 1;
  return [v[0] / l, v[1] / l, v[2] / l];
}

/**
 * Samples of one box axis of half size `h` with edge radius `r`: the edges get `bevel` steps of
 * equal angle, the flat middle `flat` steps. Each sample is {q, arc}: the coordinate on the
 * unrounded box and the unrolled distance from the middle (for texture coordinates).
 */
function axisSamples(h, r, bevel, flat) {
  const inner = h - r;
  const edge = [];
  for (let i = bevel; i >= 1; i--) {
    const angle = (Math.PI / 4) * (i / bevel);
    edge.push({ q: inner + r * Math.tan(angle), arc: inner + r * angle });
  }
  const middle = [];
  const steps = inner > 1e-6 ? flat : 0;
  for (let i = 0; i <= steps; i++) {
    const q = steps === 0 ? 0 : -inner + (2 * inner * i) / steps;
    middle.push({ q, arc: q });
  }
  return [...edge.map((s) => ({ q: -s.q, arc: -s.arc })), ...middle, ...edge.reverse()];
}

/**
 * Box of full sizes sx, sy, sz centred on the origin, every edge rounded with `radius`. `bulge`
 * raises the middle of the top and bottom faces (a cushion); `grain` is the axis U follows.
 */
function roundedBox(sx, sy, sz, { radius = 0.01, bevel = 4, flat = 4, bulge = 0, grain, tile = 1 } = {}) {
  const half = [sx / 2, sy / 2, sz / 2];
  const r = Math.min(radius, ...half);
  const longest = grain ?? half.indexOf(Math.max(...half));
  const inner = half.map((h) => h - r);
  const samples = half.map((h) => axisSamples(h, r, bevel, flat));
  // A smooth bump over the flat part of the top face, flat at its border so the normals match
  // those of the rounded edges.
  const bump = (x, a) => (a <= 1e-6 || Math.abs(x) >= a ? [0, 0] : [Math.cos((Math.PI * x) / (2 * a)) ** 2, (-Math.PI / (2 * a)) * Math.sin((Math.PI * x) / a)]);
  const mesh = new Mesh();
  for (let k = 0; k < 3; k++) {
    for (const s of [1, -1]) {
      // Face axes (a, b) with a x b pointing out of the face.
      let a = (k + 1) % 3;
      let b = (k + 2) % 3;
      if (s < 0) [a, b] = [b, a];
      const uAxis = a === longest || b !== longest ? a : b;
      const base = mesh.vertexCount;
      const sa = samples[a];
      const sb = samples[b];
      for (const pb of sb) {
        for (const pa of sa) {
          const q = [0, 0, 0];
          q[k] = s * half[k];
          q[a] = pa.q;
          q[b] = pb.q;
          const c = q.map((v, i) => Math.max(-inner[i], Math.min(inner[i], v)));
          let n = normalize([q[0] - c[0], q[1] - c[1], q[2] - c[2]]);
          const p = [c[0] + n[0] * r, c[1] + n[1] * r, c[2] + n[2] * r];
          if (bulge > 0 && k === 1) {
            const [wx, dx] = bump(p[0], inner[0]);
            const [wz, dz] = bump(p[2], inner[2]);
            if (wx > 0 && wz > 0) {
              p[1] += s * bulge * wx * wz;
              n = normalize([-bulge * dx * wz, s, -bulge * wx * dz]);
            }
          }
          const arcA = pa.arc;
          const arcB = pb.arc;
          const [u, v] = uAxis === a ? [arcA, arcB] : [arcB, arcA];
          mesh.vertex(p, n, u / tile + 0.5, v / tile + 0.5);
        }
      }
      const w = sa.length;
      for (let j = 0; j + 1 < sb.length; j++) {
        for (let i = 0; i + 1 < w; i++) {
          const v00 = base + j * w + i;
          const v10 = v00 + 1;
          const v01 = v00 + w;
          const v11 = v01 + 1;
          mesh.indices.push(v00, v10, v11, v00, v11, v01);
        }
      }
    }
  }
  return mesh;
}

/**
 * A cross-section for `lathe`: points in the (radius, height) half plane, walked with the solid on
 * the left (from the bottom of the axis outwards, up the outside, back to the axis at the top).
 */
class Profile {
  constructor() {
    this.points = [];
  }

  /** A point with the outward normal (nr, ny). */
  point(r, y, nr, ny) {
    const l = Math.hypot(nr, ny) || 1;
    this.points.push({ r, y, nr: nr / l, ny: ny / l });
    return this;
  }

  /** A quarter ellipse from the rim (cr + a, cy) up to the axis (cr, cy + b): a puffy top. */
  dome(cr, cy, a, b, steps) {
    for (let i = 0; i <= steps; i++) {
      const t = (Math.PI / 2) * (i / steps);
      this.point(cr + a * Math.cos(t), cy + b * Math.sin(t), Math.cos(t) / a, Math.sin(t) / b);
    }
    return this;
  }

  /** A circular arc around (cr, cy) from angle a0 to a1 (radians, counter-clockwise when a1 > a0). */
  arc(cr, cy, radius, a0, a1, steps) {
    const sign = a1 > a0 ? 1 : -1;
    for (let i = 0; i <= steps; i++) {
      const a = a0 + ((a1 - a0) * i) / steps;
      this.point(cr + radius * Math.cos(a), cy + radius * Math.sin(a), sign * Math.cos(a), sign * Math.sin(a));
    }
    return this;
  }
}

/**
 * Surface of revolution of `profile` about the Y axis, over `segments` steps of the angle range
 * [from, to] (a whole turn by default). U follows the profile, V goes around.
 */
function lathe(profile, segments, { from = 0, to = Math.PI * 2, tile = 1 } = {}) {
  const pts = profile.points;
  const rMax = Math.max(...pts.map((p) => p.r));
  const lengths = [0];
  for (let i = 1; i < pts.length; i++) lengths.push(lengths[i - 1] + Math.hypot(pts[i].r - pts[i - 1].r, pts[i].y - pts[i - 1].y));
  const mesh = new Mesh();
  for (let i = 0; i < pts.length; i++) {
    const { r, y, nr, ny } = pts[i];
    for (let j = 0; j <= segments; j++) {
      const a = from + ((to - from) * j) / segments;
      const sin = Math.sin(a);
      const cos = Math.cos(a);
      mesh.vertex([r * sin, y, r * cos], [nr * sin, ny, nr * cos], lengths[i] / tile, (a * rMax) / tile);
    }
  }
  const w = segments + 1;
  for (let i = 0; i + 1 < pts.length; i++) {
    const same = lengths[i + 1] - lengths[i] < 1e-9; // a point repeated where two arcs meet: no faces
    if (same) continue;
    for (let j = 0; j < segments; j++) {
      const v00 = i * w + j;
      const v01 = v00 + 1;
      const v10 = v00 + w;
      const v11 = v10 + 1;
      if (pts[i].r > 1e-9) mesh.indices.push(v00, v01, v11);
      if (pts[i + 1].r > 1e-9) mesh.indices.push(v00, v11, v10);
    }
  }
  return mesh;
}

/** Upright cylinder from y = 0 to `height`, radii at the bottom and the top, rounded rims. */
function roundedCylinder(radiusBottom, height, { radiusTop = radiusBottom, rim = 0.005, segments = 32, rimSteps = 4, sideSteps = 1, tile = 1 } = {}) {
  const e = Math.min(rim, radiusBottom / 2, radiusTop / 2, height / 2);
  const slope = Math.atan2(radiusBottom - radiusTop, height); // the side's normal tilts up when it narrows
  const [nr, ny] = [Math.cos(slope), Math.sin(slope)];
  const profile = new Profile().point(0, 0, 0, -1).arc(radiusBottom - e, e, e, -Math.PI / 2, slope, rimSteps);
  const from = profile.points[profile.points.length - 1];
  const to = { r: radiusTop - e + e * nr, y: height - e + e * ny };
  for (let i = 1; i < sideSteps; i++) {
    const t = i / sideSteps;
    profile.point(from.r + (to.r - from.r) * t, from.y + (to.y - from.y) * t, nr, ny);
  }
  profile.arc(radiusTop - e, height - e, e, slope, Math.PI / 2, rimSteps).point(0, height, 0, 1);
  return lathe(profile, segments, { tile });
}

/** Ring around the Y axis in the XZ plane: tube radius `tube` at distance `radius` from the axis. */
function torus(radius, tube, { segments = 48, tubeSegments = 16, from = 0, to = Math.PI * 2, tile = 1 } = {}) {
  return lathe(new Profile().arc(radius, 0, tube, -Math.PI, Math.PI, tubeSegments), segments, { from, to, tile });
}

/** Sphere centred at height `radius` (resting on y = 0). */
function sphere(radius, { segments = 32, rings = 16, tile = 1 } = {}) {
  return lathe(new Profile().arc(0, radius, radius, -Math.PI / 2, Math.PI / 2, rings), segments, { tile });
}

/**
 * Computes per-vertex tangents (xyz along increasing U, and the handedness w) from the texture
 * coordinates, for normal mapping.
 */
function tangents(mesh) {
  const n = mesh.vertexCount;
  const tan = new Float64Array(n * 3);
  const bit = new Float64Array(n * 3);
  const P = mesh.positions;
  const T = mesh.uvs;
  const I = mesh.indices;
  for (let t = 0; t < I.length; t += 3) {
    const [a, b, c] = [I[t], I[t + 1], I[t + 2]];
    const e1 = [P[b * 3] - P[a * 3], P[b * 3 + 1] - P[a * 3 + 1], P[b * 3 + 2] - P[a * 3 + 2]];
    const e2 = [P[c * 3] - P[a * 3], P[c * 3 + 1] - P[a * 3 + 1], P[c * 3 + 2] - P[a * 3 + 2]];
    const du1 = T[b * 2] - T[a * 2];
    const dv1 = T[b * 2 + 1] - T[a * 2 + 1];
    const du2 = T[c * 2] - T[a * 2];
    const dv2 = T[c * 2 + 1] - T[a * 2 + 1];
    const det = du1 * dv2 - du2 * dv1;
    if (Math.abs(det) < 1e-20) continue;
    const f = 1 / det;
    for (let k = 0; k < 3; k++) {
      const tk = f * (dv2 * e1[k] - dv1 * e2[k]);
      const bk = f * (du1 * e2[k] - du2 * e1[k]);
      for (const v of [a, b, c]) {
        tan[v * 3 + k] += tk;
        bit[v * 3 + k] += bk;
      }
    }
  }
  const out = new Float32Array(n * 4);
  const N = mesh.normals;
  for (let v = 0; v < n; v++) {
    const nv = [N[v * 3], N[v * 3 + 1], N[v * 3 + 2]];
    let t = [tan[v * 3], tan[v * 3 + 1], tan[v * 3 + 2]];
    const d = t[0] * nv[0] + t[1] * nv[1] + t[2] * nv[2];
    t = [t[0] - nv[0] * d, t[1] - nv[1] * d, t[2] - nv[2] * d];
    if (Math.hypot(...t) < 1e-12) {
      // No texture gradient here: any direction across the normal will do.
      t = Math.abs(nv[0]) < 0.9 ? [1 - nv[0] * nv[0], -nv[0] * nv[1], -nv[0] * nv[2]] : [-nv[1] * nv[0], 1 - nv[1] * nv[1], -nv[1] * nv[2]];
    }
    t = normalize(t);
    const cross = [nv[1] * t[2] - nv[2] * t[1], nv[2] * t[0] - nv[0] * t[2], nv[0] * t[1] - nv[1] * t[0]];
    // glTF's bitangent, cross(normal, tangent) * w, points up the picture: towards smaller V.
    const w = cross[0] * bit[v * 3] + cross[1] * bit[v * 3 + 1] + cross[2] * bit[v * 3 + 2] > 0 ? -1 : 1;
    out.set([t[0], t[1], t[2], w], v * 4);
  }
  return out;
}

module.exports = { Place, at, Mesh, Profile, roundedBox, lathe, roundedCylinder, torus, sphere, tangents };
