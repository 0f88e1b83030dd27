// Proves that compare_masks.mjs, the judge between our network and MediaPipe, passes masks that
// agree and fails masks that do not, on either figure alone: small synthetic PGMs built so that
// exactly one limit is crossed (a mean difference without any flip at 0.5, or a band flipped
// across 0.5 with a small mean difference), plus files it must refuse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { encodePgm16 } from '../lib/pgm.mjs';

const COMPARE = join(dirname(fileURLToPath(import.meta.url)), '..', 'compare_masks.mjs');
const dir = mkdtempSync(join(tmpdir(), 'qv-compare-masks-'));
const SIZE = 64;

// A 64x64 mask: `inside` in the 32x32 square at (16, 16), `outside` elsewhere; `rows` of the
// square's top rows (from its top edge) may be set to `bandValue`.
function square({ inside = 0.9, outside = 0.05, rows = 0, bandValue = inside } = {}) {
  const p = new Float32Array(SIZE * SIZE);
  for (let y = 0; y < SIZE; ++y) {
    for (let x = 0; x < SIZE; ++x) {
      const inSquare = x >= 16 && x < 48 && y >= 16 && y < 48;
      p[y * SIZE + x] = inSquare ? (y < 16 + rows ? bandValue : inside) : outside;
    }
  }
  return p;
}

function file(name, bytes) {
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

function compare(reference, candidate) {
  const result = spawnSync(process.execPath, [COMPARE, reference, candidate], { encoding: 'utf8' });
  return { status: result.status, output: result.stdout + result.stderr };
}

const reference = file('reference.pgm', encodePgm16(SIZE, SIZE, square()));

// mean and iou: the figures the comparator must print (within 1e-4, the PGMs being 16-bit).
const CASES = [
  { name: 'the same mask', candidate: square(), mean: 0, iou: 1, status: 0 },
  { name: 'a uniform offset of 0.005, nothing crossing 0.5',
    candidate: square({ inside: 0.905, outside: 0.055 }), mean: 0.005, iou: 1, status: 0 },
  { name: 'a uniform offset of 0.02, nothing crossing 0.5',
    candidate: square({ inside: 0.92, outside: 0.07 }), mean: 0.02, iou: 1, status: 1 },
  { name: 'four rows of the person just below 0.5 (small mean difference)',
    referenceOf: square({ inside: 0.6 }), candidate: square({ inside: 0.6, rows: 4, bandValue: 0.49 }),
    mean: (4 * 32 * 0.11) / 4096, iou: 28 / 32, status: 1 },
  { name: 'one row of the person lower, still above 0.5',
    candidate: square({ rows: 1, bandValue: 0.8 }), mean: (32 * 0.1) / 4096, iou: 1, status: 0 },
  { name: 'nobody in either mask', referenceOf: square({ inside: 0.1 }), candidate: square({ inside: 0.1 }),
    mean: 0, iou: 1, status: 0 },
];

for (const [index, c] of CASES.entries()) {
  test(`compare_masks: ${c.name}`, () => {
    const ref = c.referenceOf ? file(`reference-${index}.pgm`, encodePgm16(SIZE, SIZE, c.referenceOf)) : reference;
    const candidate = file(`case-${index}.pgm`, encodePgm16(SIZE, SIZE, c.candidate));
    const { status, output } = compare(ref, candidate);
    assert.equal(status, c.status, output);
    assert.match(output, c.status === 0 ? /: match$/m : /: MISMATCH$/m);
    const printed = output.match(/mean difference ([\d.]+) .*IoU at 0\.5 ([\d.]+)/);
    assert.ok(printed, output);
    assert.ok(Math.abs(Number(printed[1]) - c.mean) < 1e-4, output);
    assert.ok(Math.abs(Number(printed[2]) - c.iou) < 1e-4, output);
  });
}

const REFUSED = [
  { name: 'masks of different sizes', bytes: encodePgm16(SIZE, SIZE / 2, new Float32Array(SIZE * SIZE / 2)), says: /differ in size/ },
  { name: 'an 8-bit PGM', bytes: Buffer.concat([Buffer.from(`P5\n${SIZE} ${SIZE}\n255\n`), Buffer.alloc(SIZE * SIZE)]), says: /maxval 255/ },
  { name: 'a text PGM', bytes: Buffer.from(`P2\n1 1\n65535\n0\n`), says: /not a binary PGM/ },
  { name: 'a cut-off file', bytes: encodePgm16(SIZE, SIZE, square()).subarray(0, 1000), says: /bytes of samples/ },
];

for (const [index, c] of REFUSED.entries()) {
  test(`compare_masks refuses ${c.name}`, () => {
    const { status, output } = compare(reference, file(`refused-${index}.pgm`, c.bytes));
    assert.equal(status, 2, output);
    assert.match(output, c.says);
  });
}
