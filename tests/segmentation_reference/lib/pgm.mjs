// Binary 16-bit greyscale PGM (P5, maxval 65535, top row first): the one mask file format that
// MediaPipe's harness and qv-segment both write, read back as probabilities in [0, 1].
import { readFileSync, writeFileSync } from 'node:fs';

export const PGM_MAXVAL = 65535;

// probabilities: Float32Array of width * height, top row first, each clamped to [0, 1].
export function encodePgm16(width, height, probabilities) {
  const header = Buffer.from(`P5\n${width} ${height}\n${PGM_MAXVAL}\n`, 'ascii');
  const body = Buffer.alloc(width * height * 2);
  for (let i = 0; i < width * height; ++i) {
    const p = Math.min(1, Math.max(0, probabilities[i]));
    body.writeUInt16BE(Math.round(p * PGM_MAXVAL), i * 2);
  }
  return Buffer.concat([header, body]);
}

export function writePgm16(path, width, height, probabilities) {
  writeFileSync(path, encodePgm16(width, height, probabilities));
}

// Header tokens are separated by whitespace and may be interleaved with # comments; exactly one
// whitespace byte separates the maxval from the samples.
export function decodePgm16(bytes, name = 'PGM') {
  let pos = 0;
  const token = () => {
    for (;;) {
      while (pos < bytes.length && /\s/.test(String.fromCharCode(bytes[pos]))) ++pos;
      if (bytes[pos] !== 0x23) break;
      while (pos < bytes.length && bytes[pos] !== 0x0a) ++pos;
    }
    const start = pos;
    while (pos < bytes.length && !/\s/.test(String.fromCharCode(bytes[pos]))) ++pos;
    return bytes.toString('ascii', start, pos);
  };
  const magic = token();
  if (magic !== 'P5') throw new Error(`${name}: not a binary PGM (magic "${magic}")`);
  const width = Number(token());
  const height = Number(token());
  const maxval = Number(token());
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0) {
    throw new Error(`${name}: bad size ${width}x${height}`);
  }
  if (maxval !== PGM_MAXVAL) throw new Error(`${name}: maxval ${maxval}, expected ${PGM_MAXVAL}`);
  pos += 1;
  const expected = width * height * 2;
  if (bytes.length - pos !== expected) {
    throw new Error(`${name}: ${bytes.length - pos} bytes of samples, expected ${expected}`);
  }
  const probabilities = new Float32Array(width * height);
  for (let i = 0; i < width * height; ++i) probabilities[i] = bytes.readUInt16BE(pos + i * 2) / PGM_MAXVAL;
  return { width, height, probabilities };
}

export function readPgm16(path) {
  return decodePgm16(readFileSync(path), path);
}
