// Proves that the harness hands MediaPipe exactly the pixels of the picture file: our PNG reader
// against ffmpeg's own raw decoding of the same PNGs, for every row filter ffmpeg can pick
// (a noisy test pattern makes it use several), RGB and RGBA.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { readPngRgba } from '../lib/png.mjs';

const dir = mkdtempSync(join(tmpdir(), 'qv-png-reader-'));

function ffmpeg(args) {
  const result = spawnSync('ffmpeg', ['-nostdin', '-v', 'error', '-y', ...args], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
}

const CASES = [
  { name: 'RGB, mixed filters', pixFmt: 'rgb24', pred: 'mixed', channels: 3 },
  { name: 'RGB, Paeth', pixFmt: 'rgb24', pred: 'paeth', channels: 3 },
  { name: 'RGB, average', pixFmt: 'rgb24', pred: 'avg', channels: 3 },
  { name: 'RGBA, up', pixFmt: 'rgba', pred: 'up', channels: 4 },
  { name: 'RGBA, sub', pixFmt: 'rgba', pred: 'sub', channels: 4 },
];

for (const c of CASES) {
  test(`PNG reader: ${c.name}`, () => {
    const png = join(dir, `${c.pred}-${c.pixFmt}.png`);
    const raw = join(dir, `${c.pred}-${c.pixFmt}.raw`);
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=size=38x24:rate=1,format=rgb24,noise=alls=40:allf=t,crop=37:23:0:0', '-frames:v', '1',
            '-vf', c.channels === 4 ? 'format=rgba,geq=r=r(X\\,Y):g=g(X\\,Y):b=b(X\\,Y):a=X*7' : 'null',
            '-pix_fmt', c.pixFmt, '-pred', c.pred, png]);
    ffmpeg(['-i', png, '-f', 'rawvideo', '-pix_fmt', 'rgba', raw]);
    const picture = readPngRgba(png);
    assert.equal(picture.width, 37);
    assert.equal(picture.height, 23);
    assert.deepEqual(Buffer.from(picture.rgba), readFileSync(raw));
  });
}

test('PNG reader refuses a 16-bit PNG', () => {
  const png = join(dir, 'deep.png');
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=size=8x8:rate=1', '-frames:v', '1', '-pix_fmt', 'rgb48be', png]);
  assert.throws(() => readPngRgba(png), /only 8-bit/);
});
