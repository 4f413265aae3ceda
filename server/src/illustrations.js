'use strict';
// Flat illustrations of furniture pieces and store fronts, used as the demo catalogue's pictures.
const { Canvas, shade } = require('./png');

const SIZE = 512;
const FLOOR = 404;

const BACKDROPS = [
  ['#f6efe6', '#eadbc8'],
  ['#e8f1f2', '#cfe1e4'],
  ['#f3ecf7', '#ddd0e8'],
  ['#eef3e6', '#d6e3c6'],
  ['#fbf0e4', '#f2d7bd'],
  ['#e9edf6', '#cdd6ea'],
];

/**
 * Backdrop styles: 0 a full-bleed gradient, 1 a rounded card on a transparent page, 2 nothing but
 * the floor shadow (a cut-out with transparency).
 */
function drawBackdrop(c, style, tone) {
  const [top, bottom] = BACKDROPS[tone % BACKDROPS.length];
  if (style === 0) {
    c.rect(0, 0, SIZE, SIZE, Canvas.verticalGradient(top, bottom, 0, SIZE));
    c.rect(0, FLOOR + 8, SIZE, SIZE - FLOOR - 8, shade(bottom, -0.06));
  } else if (style === 1) {
    c.roundRect(16, 16, SIZE - 32, SIZE - 32, 56, Canvas.verticalGradient(top, bottom, 16, SIZE - 16));
  }
  c.ellipse(SIZE / 2, FLOOR + 6, 190, 18, '#2b2118', 0.16);
}

function legs(c, xs, top, height, width, colour) {
  for (const x of xs) c.roundRect(x - width / 2, top, width, height, width / 3, colour);
}

const PAINTERS = {
  table(c, p) {
    legs(c, [150, 362], 250, FLOOR - 250, 16, shade(p.wood, -0.3));
    c.roundRect(88, 226, 336, 26, 8, p.body);
    c.rect(96, 246, 320, 12, shade(p.body, -0.25));
    legs(c, [112, 400], 252, FLOOR - 252, 20, p.wood);
  },
  chair(c, p) {
    legs(c, [206, 318], 292, FLOOR - 292, 12, shade(p.wood, -0.3));
    c.roundRect(196, 118, 130, 170, 26, shade(p.body, -0.12));
    c.roundRect(214, 138, 94, 120, 18, shade(p.body, 0.12), 0.5);
    c.roundRect(170, 270, 176, 34, 12, p.body);
    legs(c, [184, 332], 296, FLOOR - 296, 16, p.wood);
  },
  sofa(c, p) {
    c.roundRect(80, 188, 352, 130, 34, shade(p.body, -0.15));
    c.roundRect(108, 256, 146, 68, 18, p.body);
    c.roundRect(258, 256, 146, 68, 18, p.body);
    c.roundRect(60, 232, 60, 140, 26, shade(p.body, -0.05));
    c.roundRect(392, 232, 60, 140, 26, shade(p.body, -0.05));
    c.roundRect(92, 316, 328, 56, 14, shade(p.body, -0.22));
    c.roundRect(138, 204, 70, 52, 16, p.accent);
    legs(c, [96, 416], 370, FLOOR - 370, 14, p.wood);
  },
  armchair(c, p) {
    c.roundRect(160, 150, 192, 170, 40, shade(p.body, -0.15));
    c.roundRect(132, 236, 50, 130, 22, p.body);
    c.roundRect(330, 236, 50, 130, 22, p.body);
    c.roundRect(170, 262, 172, 60, 18, shade(p.body, 0.1));
    c.roundRect(150, 318, 212, 50, 12, shade(p.body, -0.25));
    legs(c, [168, 344], 366, FLOOR - 366, 12, p.wood);
  },
  bed(c, p) {
    c.roundRect(60, 176, 80, 200, 18, p.wood);
    c.roundRect(120, 266, 334, 70, 14, '#fbfaf7');
    c.roundRect(134, 240, 92, 40, 18, '#ffffff');
    c.roundRect(136, 244, 88, 30, 14, shade(p.accent, 0.55));
    c.roundRect(236, 262, 224, 78, 16, p.body);
    c.rect(236, 262, 224, 10, shade(p.body, 0.25));
    c.roundRect(110, 330, 352, 40, 10, shade(p.wood, -0.2));
    legs(c, [120, 450], 368, FLOOR - 368, 14, shade(p.wood, -0.35));
  },
  crib(c, p) {
    c.roundRect(96, 170, 320, 206, 20, shade(p.body, -0.2), 0.18);
    c.roundRect(100, 290, 312, 40, 10, '#fbfaf7');
    c.roundRect(90, 150, 24, 250, 10, p.body);
    c.roundRect(398, 150, 24, 250, 10, p.body);
    c.rect(110, 176, 292, 14, p.body);
    c.rect(110, 336, 292, 16, shade(p.body, -0.15));
    for (let x = 134; x < 392; x += 30) c.roundRect(x, 190, 10, 146, 5, shade(p.body, 0.15));
    c.ellipse(330, 270, 26, 26, p.accent);
    c.ellipse(312, 248, 10, 10, p.accent);
    c.ellipse(348, 248, 10, 10, p.accent);
  },
  shelf(c, p) {
    c.roundRect(136, 76, 240, 328, 10, shade(p.body, -0.2));
    c.rect(150, 90, 212, 300, shade(p.body, 0.2));
    const bookColours = [p.accent, '#3d5a80', '#ee6c4d', '#98c1d9', '#e0a458', '#6d597a'];
    for (let row = 0; row < 4; row++) {
      const y = 90 + row * 75;
      c.rect(150, y + 63, 212, 12, p.body);
      let x = 158;
      for (let b = 0; b < 6 && x < 330; b++) {
        const w = 14 + ((row * 7 + b * 5) % 12);
        const h = 34 + ((row * 11 + b * 13) % 24);
        c.rect(x, y + 63 - h, w, h, bookColours[(row + b) % bookColours.length]);
        x += w + 4;
      }
    }
  },
  lamp(c, p) {
    c.ellipse(256, 178, 130, 60, '#fff3c4', 0.35);
    c.ellipse(256, 390, 70, 16, shade(p.wood, -0.25));
    c.rect(250, 170, 12, 222, p.wood);
    c.polygon([[196, 90], [316, 90], [356, 180], [156, 180]], p.body);
    c.rect(156, 172, 200, 8, shade(p.body, -0.2));
  },
  wardrobe(c, p) {
    c.roundRect(136, 70, 240, 318, 10, p.body);
    c.rect(254, 84, 4, 292, shade(p.body, -0.3));
    c.roundRect(150, 84, 100, 292, 6, shade(p.body, 0.08));
    c.roundRect(262, 84, 100, 292, 6, shade(p.body, 0.08));
    c.roundRect(236, 210, 8, 44, 4, p.accent);
    c.roundRect(268, 210, 8, 44, 4, p.accent);
    legs(c, [156, 356], 386, FLOOR - 386, 14, p.wood);
  },
  cabinet(c, p) {
    c.roundRect(146, 190, 220, 190, 12, p.body);
    for (let i = 0; i < 3; i++) {
      const y = 204 + i * 58;
      c.roundRect(160, y, 192, 50, 8, shade(p.body, 0.1));
      c.roundRect(236, y + 20, 40, 10, 5, p.accent);
    }
    c.rect(140, 180, 232, 14, shade(p.wood, -0.1));
    legs(c, [166, 346], 378, FLOOR - 378, 12, p.wood);
    c.ellipse(300, 156, 24, 24, '#7fb069');
    c.roundRect(284, 160, 32, 22, 6, '#c9a66b');
  },
  stool(c, p) {
    legs(c, [216, 296], 220, FLOOR - 220, 12, shade(p.wood, -0.35));
    c.rect(212, 322, 88, 10, shade(p.wood, -0.2));
    legs(c, [196, 316], 220, FLOOR - 220, 14, p.wood);
    c.ellipse(256, 212, 84, 24, shade(p.body, -0.25));
    c.ellipse(256, 204, 84, 24, p.body);
  },
  desk(c, p) {
    c.roundRect(96, 200, 320, 22, 6, p.body);
    c.rect(300, 222, 104, 160, shade(p.body, -0.12));
    c.roundRect(310, 236, 84, 54, 6, shade(p.body, 0.08));
    c.roundRect(310, 300, 84, 70, 6, shade(p.body, 0.08));
    c.roundRect(340, 258, 24, 8, 4, p.accent);
    c.roundRect(340, 330, 24, 8, 4, p.accent);
    legs(c, [116], 222, FLOOR - 222, 16, p.wood);
    c.roundRect(150, 150, 90, 50, 6, '#2f3640');
    c.rect(190, 196, 10, 6, '#2f3640');
  },
  island(c, p) {
    c.rect(80, 196, 352, 20, shade(p.accent, 0.3));
    c.rect(92, 216, 328, 170, p.body);
    for (let i = 0; i < 3; i++) {
      c.roundRect(104 + i * 106, 228, 94, 146, 6, shade(p.body, 0.1));
      c.roundRect(140 + i * 106, 244, 22, 6, 3, p.accent);
    }
    c.rect(92, 384, 328, 16, shade(p.body, -0.4));
    c.ellipse(170, 178, 28, 18, '#e76f51');
    c.roundRect(330, 150, 40, 46, 8, '#f4f1de');
  },
};

const KINDS = Object.keys(PAINTERS);

/**
 * Draws one picture of a furniture piece. `variant` chooses the backdrop and a mirrored view so
 * the pictures of one article differ.
 */
function drawFurniture(kind, palette, variant, tone) {
  const painter = PAINTERS[kind];
  if (!painter) throw new Error(`unknown furniture kind ${kind}`);
  const c = new Canvas(SIZE, SIZE);
  drawBackdrop(c, variant % 3, tone + variant);
  painter(c, palette);
  if (variant % 2 === 1) mirror(c);
  return c.toPng();
}

function mirror(c) {
  const { width, px } = c;
  for (let y = 0; y < c.height; y++) {
    for (let x = 0; x < width / 2; x++) {
      const a = (y * width + x) * 4;
      const b = (y * width + (width - 1 - x)) * 4;
      for (let k = 0; k < 4; k++) {
        const t = px[a + k];
        px[a + k] = px[b + k];
        px[b + k] = t;
      }
    }
  }
}

/** A store front with an awning in the store's colours. */
function drawStoreFront(palette, tone) {
  const c = new Canvas(SIZE, SIZE);
  drawBackdrop(c, 0, tone);
  c.rect(56, 120, 400, 284, '#f7f4ee');
  c.rect(56, 104, 400, 30, shade(palette.body, -0.2));
  for (let i = 0; i < 8; i++) {
    const colour = i % 2 === 0 ? palette.body : '#fdfbf7';
    c.polygon([[56 + i * 50, 134], [106 + i * 50, 134], [106 + i * 50, 184], [56 + i * 50, 184]], colour);
    c.ellipse(81 + i * 50, 184, 25, 12, colour);
  }
  c.roundRect(86, 222, 180, 150, 6, '#bcd4e6');
  c.rect(86, 222, 180, 8, '#ffffff', 0.6);
  c.roundRect(300, 222, 120, 182, 6, shade(palette.wood, -0.2));
  c.ellipse(398, 316, 6, 6, palette.accent);
  c.roundRect(112, 300, 60, 72, 8, palette.accent);
  c.roundRect(180, 320, 70, 52, 8, shade(palette.body, 0.2));
  return c.toPng();
}

module.exports = { KINDS, drawFurniture, drawStoreFront, SIZE };
