'use strict';
// Low-poly 3D furniture built from boxes and cylinders; sizes in metres, Y up, standing on y = 0.
const { Part, writeGlb } = require('./glb');
const { parseHex } = require('./png');

function linearColour(hex) {
  // baseColorFactor is linear; the palette is sRGB.
  const rgb = parseHex(hex).map((c) => (c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)));
  return [...rgb.map((c) => Math.round(c * 10000) / 10000), 1];
}

function fourLegs(part, w, d, h, inset, radius) {
  for (const x of [-w / 2 + inset, w / 2 - inset]) {
    for (const z of [-d / 2 + inset, d / 2 - inset]) part.cylinder(x, 0, z, radius, radius * 0.8, h, 12);
  }
}

const BUILDERS = {
  table(body, frame) {
    body.box(0, 0.74, 0, 1.6, 0.04, 0.9);
    fourLegs(frame, 1.6, 0.9, 0.72, 0.08, 0.03);
  },
  chair(body, frame) {
    body.box(0, 0.46, 0, 0.46, 0.05, 0.46);
    body.box(0, 0.72, -0.21, 0.44, 0.46, 0.04);
    fourLegs(frame, 0.46, 0.46, 0.44, 0.04, 0.018);
  },
  sofa(body, frame) {
    body.box(0, 0.3, 0, 2.0, 0.28, 0.9);
    body.box(0, 0.62, -0.36, 2.0, 0.5, 0.18);
    body.box(-0.92, 0.52, 0.05, 0.16, 0.3, 0.8);
    body.box(0.92, 0.52, 0.05, 0.16, 0.3, 0.8);
    body.box(-0.42, 0.49, 0.08, 0.8, 0.1, 0.7);
    body.box(0.42, 0.49, 0.08, 0.8, 0.1, 0.7);
    fourLegs(frame, 1.9, 0.8, 0.16, 0.04, 0.025);
  },
  armchair(body, frame) {
    body.box(0, 0.32, 0, 0.86, 0.3, 0.84);
    body.box(0, 0.68, -0.34, 0.86, 0.5, 0.16);
    body.box(-0.36, 0.56, 0.04, 0.14, 0.22, 0.76);
    body.box(0.36, 0.56, 0.04, 0.14, 0.22, 0.76);
    fourLegs(frame, 0.8, 0.78, 0.17, 0.04, 0.022);
  },
  bed(body, frame) {
    frame.box(0, 0.25, 0, 1.7, 0.18, 2.1);
    frame.box(0, 0.6, -1.02, 1.7, 0.9, 0.06);
    body.box(0, 0.44, 0.02, 1.6, 0.2, 2.0);
    body.box(-0.4, 0.58, -0.8, 0.6, 0.1, 0.35);
    body.box(0.4, 0.58, -0.8, 0.6, 0.1, 0.35);
    fourLegs(frame, 1.7, 2.1, 0.16, 0.06, 0.03);
  },
  crib(body, frame) {
    frame.box(0, 0.3, 0, 1.24, 0.06, 0.66);
    body.box(0, 0.38, 0, 1.2, 0.1, 0.62);
    for (const x of [-0.62, 0.62]) {
      for (const z of [-0.33, 0.33]) frame.box(x, 0.45, z, 0.05, 0.9, 0.05);
    }
    for (const z of [-0.33, 0.33]) frame.box(0, 0.88, z, 1.24, 0.04, 0.04);
    for (let i = 0; i < 11; i++) {
      const x = -0.5 + i * 0.1;
      frame.cylinder(x, 0.33, -0.33, 0.012, 0.012, 0.54, 8);
      frame.cylinder(x, 0.33, 0.33, 0.012, 0.012, 0.54, 8);
    }
  },
  shelf(body, frame) {
    frame.box(-0.39, 0.9, 0, 0.02, 1.8, 0.35);
    frame.box(0.39, 0.9, 0, 0.02, 1.8, 0.35);
    frame.box(0, 0.9, -0.17, 0.8, 1.8, 0.01);
    for (let i = 0; i < 5; i++) body.box(0, 0.02 + i * 0.44, 0, 0.76, 0.025, 0.34);
  },
  lamp(body, frame) {
    frame.cylinder(0, 0, 0, 0.16, 0.14, 0.03, 24);
    frame.cylinder(0, 0.03, 0, 0.012, 0.012, 1.35, 10);
    body.cylinder(0, 1.3, 0, 0.24, 0.14, 0.28, 28);
  },
  wardrobe(body, frame) {
    body.box(0, 1.05, 0, 1.2, 1.9, 0.58);
    frame.box(-0.06, 1.05, 0.3, 0.02, 0.3, 0.02);
    frame.box(0.06, 1.05, 0.3, 0.02, 0.3, 0.02);
    fourLegs(frame, 1.2, 0.58, 0.1, 0.05, 0.02);
  },
  cabinet(body, frame) {
    body.box(0, 0.38, 0, 0.5, 0.56, 0.4);
    frame.box(0, 0.67, 0, 0.52, 0.03, 0.42);
    for (let i = 0; i < 3; i++) frame.box(0, 0.2 + i * 0.18, 0.205, 0.12, 0.02, 0.02);
    fourLegs(frame, 0.5, 0.4, 0.1, 0.04, 0.015);
  },
  stool(body, frame) {
    body.cylinder(0, 0.72, 0, 0.18, 0.18, 0.05, 28);
    fourLegs(frame, 0.3, 0.3, 0.72, 0.02, 0.016);
    frame.box(0, 0.28, 0, 0.28, 0.02, 0.02);
  },
  desk(body, frame) {
    body.box(0, 0.74, 0, 1.4, 0.035, 0.7);
    body.box(0.48, 0.37, 0, 0.4, 0.7, 0.66);
    frame.cylinder(-0.62, 0, -0.28, 0.025, 0.025, 0.72, 12);
    frame.cylinder(-0.62, 0, 0.28, 0.025, 0.025, 0.72, 12);
    frame.box(0.48, 0.55, 0.335, 0.12, 0.02, 0.02);
    frame.box(0.48, 0.25, 0.335, 0.12, 0.02, 0.02);
  },
  island(body, frame) {
    body.box(0, 0.45, 0, 1.8, 0.86, 0.9);
    frame.box(0, 0.9, 0, 1.9, 0.04, 1.0);
    for (let i = 0; i < 3; i++) frame.box(-0.6 + i * 0.6, 0.7, 0.455, 0.2, 0.02, 0.02);
  },
};

const MODEL_KINDS = Object.keys(BUILDERS);

/** Builds the GLB of one furniture kind in the given palette (body colour and frame colour). */
function buildModel(kind, palette) {
  const build = BUILDERS[kind];
  if (!build) throw new Error(`unknown furniture kind ${kind}`);
  const body = new Part();
  const frame = new Part();
  build(body, frame);
  const metalFrame = palette.metalFrame === true;
  return writeGlb(kind, [
    { material: { name: 'body', colour: linearColour(palette.body), metallic: 0, roughness: 0.8 }, part: body },
    {
      material: {
        name: metalFrame ? 'metal' : 'wood',
        colour: linearColour(metalFrame ? '#9aa0a6' : palette.wood),
        metallic: metalFrame ? 0.9 : 0,
        roughness: metalFrame ? 0.35 : 0.7,
      },
      part: frame,
    },
  ]);
}

module.exports = { MODEL_KINDS, buildModel };
