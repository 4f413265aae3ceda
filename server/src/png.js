'use strict';
// PNG writing (RGBA, 8 bit) and a small anti-aliased rasteriser for flat illustrations.
const zlib = require('zlib');

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(buffers) {
  let crc = 0xffffffff;
  for (const buf of buffers) {
    for (let i = 0; i < buf.length; i++) crc = CRC_TABLE[(crc ^ buf[i]) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32([head.subarray(4), data]), 0);
  return Buffer.concat([head, data, crc]);
}

/**
 * Filters the rows for compression. With `adaptive`, each row gets the filter with the smallest
 * sum of absolute filtered bytes (the usual heuristic; noisy textures gain a third), else "Up"
 * (flat shapes and vertical gradients, and five times faster).
 */
function filterRows(width, height, channels, pixels, adaptive) {
  const stride = width * channels;
  const raw = Buffer.alloc((stride + 1) * height);
  if (!adaptive) {
    for (let y = 0; y < height; y++) {
      const out = y * (stride + 1) + 1;
      const row = y * stride;
      raw[out - 1] = y === 0 ? 0 : 2;
      if (y === 0) {
        for (let x = 0; x < stride; x++) raw[out + x] = pixels[x];
      } else {
        for (let x = 0; x < stride; x++) raw[out + x] = pixels[row + x] - pixels[row - stride + x];
      }
    }
    return raw;
  }
  const candidate = Buffer.alloc(stride);
  const best = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const row = y * stride;
    const prev = row - stride;
    let bestFilter = 0;
    let bestScore = Infinity;
    for (let filter = 0; filter < 5; filter++) {
      let score = 0;
      for (let x = 0; x < stride; x++) {
        const cur = pixels[row + x];
        const left = x >= channels ? pixels[row + x - channels] : 0;
        const up = y > 0 ? pixels[prev + x] : 0;
        const upLeft = y > 0 && x >= channels ? pixels[prev + x - channels] : 0;
        let predictor = 0;
        if (filter === 1) predictor = left;
        else if (filter === 2) predictor = up;
        else if (filter === 3) predictor = (left + up) >> 1;
        else if (filter === 4) {
          const p = left + up - upLeft;
          const pa = Math.abs(p - left);
          const pb = Math.abs(p - up);
          const pc = Math.abs(p - upLeft);
          predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
        }
        const v = (cur - predictor) & 0xff;
        candidate[x] = v;
        score += v < 128 ? v : 256 - v;
      }
      if (score < bestScore) {
        bestScore = score;
        bestFilter = filter;
        candidate.copy(best);
      }
    }
    const out = y * (stride + 1);
    raw[out] = bestFilter;
    best.copy(raw, out + 1);
  }
  return raw;
}

/**
 * Encodes 8-bit pixels (width*height*channels bytes, rows top to bottom; 4 channels RGBA or 3
 * RGB) as a PNG file.
 */
function encodePng(width, height, pixels, { channels = 4, adaptive = false } = {}) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = channels === 3 ? 2 : 6; // colour type RGB or RGBA
  return Buffer.concat([
    PNG_SIGNATURE,
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(filterRows(width, height, channels, pixels, adaptive), { level: 6 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function parseHex(hex) {
  const h = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16) / 255);
}

/** Mixes a colour towards black (amount < 0) or white (amount > 0). */
function shade(hex, amount) {
  const rgb = parseHex(hex);
  const target = amount < 0 ? 0 : 1;
  const a = Math.abs(amount);
  return (
    '#' +
    rgb
      .map((c) => Math.round((c + (target - c) * a) * 255).toString(16).padStart(2, '0'))
      .join('')
  );
}

/**
 * A float RGBA canvas. Shapes are signed distance functions; coverage of a pixel is taken from
 * the distance at its centre, which gives one pixel of smooth edge.
 */
class Canvas {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.px = new Float32Array(width * height * 4); // straight (not premultiplied) RGBA, 0..1
  }

  /** Fills the shape `sdf(x, y)` (negative inside) within the box with a colour or colour function. */
  fill(box, sdf, colour, opacity = 1) {
    const x0 = Math.max(0, Math.floor(box[0]) - 1);
    const y0 = Math.max(0, Math.floor(box[1]) - 1);
    const x1 = Math.min(this.width, Math.ceil(box[2]) + 1);
    const y1 = Math.min(this.height, Math.ceil(box[3]) + 1);
    const fixed = typeof colour === 'string' ? parseHex(colour) : null;
    for (let y = y0; y < y1; y++) {
      for (let x = x0; x < x1; x++) {
        const d = sdf(x + 0.5, y + 0.5);
        if (d >= 0.5) continue;
        const cover = d <= -0.5 ? 1 : 0.5 - d;
        const rgb = fixed || colour(x + 0.5, y + 0.5);
        this.blend(x, y, rgb, cover * opacity);
      }
    }
  }

  blend(x, y, rgb, a) {
    const i = (y * this.width + x) * 4;
    const p = this.px;
    const da = p[i + 3];
    if (a >= 1 || da === 0) {
      p[i] = rgb[0];
      p[i + 1] = rgb[1];
      p[i + 2] = rgb[2];
      p[i + 3] = a;
      return;
    }
    const oa = a + da * (1 - a);
    if (oa <= 0) return;
    for (let c = 0; c < 3; c++) p[i + c] = (rgb[c] * a + p[i + c] * da * (1 - a)) / oa;
    p[i + 3] = oa;
  }

  roundRect(x, y, w, h, r, colour, opacity) {
    const cx = x + w / 2;
    const cy = y + h / 2;
    const hw = w / 2;
    const hh = h / 2;
    const rr = Math.min(r, hw, hh);
    this.fill(
      [x, y, x + w, y + h],
      (px, py) => {
        const qx = Math.abs(px - cx) - (hw - rr);
        const qy = Math.abs(py - cy) - (hh - rr);
        const ox = Math.max(qx, 0);
        const oy = Math.max(qy, 0);
        return Math.hypot(ox, oy) + Math.min(Math.max(qx, qy), 0) - rr;
      },
      colour,
      opacity,
    );
  }

  /** Axis-aligned rectangle; edges on fractional positions are blended by coverage. */
  rect(x, y, w, h, colour, opacity = 1) {
    const x0 = Math.max(0, Math.floor(x));
    const y0 = Math.max(0, Math.floor(y));
    const x1 = Math.min(this.width, Math.ceil(x + w));
    const y1 = Math.min(this.height, Math.ceil(y + h));
    const fixed = typeof colour === 'string' ? parseHex(colour) : null;
    for (let py = y0; py < y1; py++) {
      const cy = Math.min(py + 1, y + h) - Math.max(py, y);
      const rgb = fixed || colour(x0 + 0.5, py + 0.5);
      for (let px = x0; px < x1; px++) {
        const cx = Math.min(px + 1, x + w) - Math.max(px, x);
        this.blend(px, py, rgb, cx * cy * opacity);
      }
    }
  }

  ellipse(cx, cy, rx, ry, colour, opacity) {
    const k = Math.min(rx, ry);
    this.fill(
      [cx - rx, cy - ry, cx + rx, cy + ry],
      (px, py) => (Math.hypot((px - cx) / rx, (py - cy) / ry) - 1) * k,
      colour,
      opacity,
    );
  }

  /** Convex polygon, points in either winding. */
  polygon(points, colour, opacity) {
    let area = 0;
    for (let i = 0; i < points.length; i++) {
      const [ax, ay] = points[i];
      const [bx, by] = points[(i + 1) % points.length];
      area += ax * by - bx * ay;
    }
    const sign = area > 0 ? 1 : -1;
    const edges = points.map(([ax, ay], i) => {
      const [bx, by] = points[(i + 1) % points.length];
      const len = Math.hypot(bx - ax, by - ay) || 1;
      // Outward normal for the chosen winding.
      return [(sign * (by - ay)) / len, (sign * -(bx - ax)) / len, ax, ay];
    });
    const xs = points.map((p) => p[0]);
    const ys = points.map((p) => p[1]);
    this.fill(
      [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)],
      (px, py) => {
        let d = -Infinity;
        for (const [nx, ny, ax, ay] of edges) d = Math.max(d, (px - ax) * nx + (py - ay) * ny);
        return d;
      },
      colour,
      opacity,
    );
  }

  /** Vertical gradient between two colours over the given box. */
  static verticalGradient(top, bottom, y0, y1) {
    const a = parseHex(top);
    const b = parseHex(bottom);
    return (x, y) => {
      const t = Math.min(1, Math.max(0, (y - y0) / (y1 - y0)));
      return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
    };
  }

  toPng() {
    // Uint8ClampedArray clamps and rounds on assignment.
    const out = new Uint8ClampedArray(this.width * this.height * 4);
    const px = this.px;
    for (let i = 0; i < out.length; i++) out[i] = px[i] * 255;
    return encodePng(this.width, this.height, out);
  }
}

module.exports = { PNG_SIGNATURE, encodePng, crc32, Canvas, shade, parseHex };
