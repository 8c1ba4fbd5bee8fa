// Pictures as the engines take them (PNG files of 8-bit RGB or RGBA,
// not interlaced), read into pixels, and what tells them apart: how dark
// one is, how much two differ.
import { inflateSync } from 'node:zlib';

// { width, height, channels, pixels } of a PNG file's bytes.
export function decode(png) {
  let at = 8;  // past the signature
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const chunk = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      const [depth, colour, , , interlace] = chunk.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}: not read here`);
      }
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        value += a <= b && a <= c ? left : b <= c ? up : corner;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// The part of a picture from x, y on, width by height.
export function crop(picture, x, y, width, height) {
  const { channels } = picture;
  const pixels = Buffer.alloc(width * height * channels);
  for (let row = 0; row < height; ++row) {
    const from = ((y + row) * picture.width + x) * channels;
    picture.pixels.copy(pixels, row * width * channels, from, from + width * channels);
  }
  return { width, height, channels, pixels };
}

// The share of a picture's pixels, in hundredths, darker than mid-grey.
export function percentDark(picture) {
  let dark = 0;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    const at = i * picture.channels;
    if (picture.pixels[at] + picture.pixels[at + 1] + picture.pixels[at + 2] < 3 * 128) ++dark;
  }
  return (dark * 100) / (picture.width * picture.height);
}

// The share of two pictures' pixels, in hundredths, that differ visibly
// (by more than 48 of 255) in grey averaged with their neighbours left and
// right: the same text drawn a fraction of a pixel further along, its
// glyphs' edges shaded otherwise, differs in none or a pixel or two of a
// hundred; another text, or none, in over ten. 100 for pictures of
// different sizes.
export function percentDiffering(one, other) {
  if (one.width !== other.width || one.height !== other.height) return 100;
  const grey = (p, x, y) => {
    let sum = 0;
    let count = 0;
    for (let at = Math.max(0, x - 1); at <= Math.min(p.width - 1, x + 1); ++at, ++count) {
      const i = (y * p.width + at) * p.channels;
      sum += (p.pixels[i] + p.pixels[i + 1] + p.pixels[i + 2]) / 3;
    }
    return sum / count;
  };
  let differing = 0;
  for (let y = 0; y < one.height; ++y) {
    for (let x = 0; x < one.width; ++x) {
      if (Math.abs(grey(one, x, y) - grey(other, x, y)) > 48) ++differing;
    }
  }
  return (differing * 100) / (one.width * one.height);
}
