// Proves that MediaPipe's harness gives person masks that fit what the photos show: most of a
// region known to be the person is above 0.5, the plain background in the top corners is below.
// Regions are x0, y0, x1, y1 in pixels of the model's input, top row 0, right and bottom edges
// excluded.
//   node check_reference_masks.mjs MASK_DIR    (MASK_DIR holds NAME.pgm for the names below)
import { join } from 'node:path';
import { readPgm16 } from './lib/pgm.mjs';
import { PERSON_THRESHOLD } from './lib/mask_figures.mjs';

const MOST_OF_THE_PERSON = 0.9;
const NEARLY_ALL_THE_BACKGROUND = 0.98;

const TOP_CORNERS = [
  { what: 'top left corner', box: [0, 0, 20, 20] },
  { what: 'top right corner', box: [236, 0, 256, 20] },
];

const EXPECTED = [
  { name: 'astronaut', person: [{ what: 'face', box: [95, 25, 135, 75] }, { what: 'suit', box: [30, 160, 130, 240] }],
    background: TOP_CORNERS },
  { name: 'astronaut-head', person: [{ what: 'face', box: [95, 25, 135, 75] }], background: TOP_CORNERS },
  { name: 'grace-hopper', person: [{ what: 'face', box: [100, 80, 160, 150] }, { what: 'jacket', box: [40, 210, 220, 256] }],
    background: TOP_CORNERS },
];

function share(mask, [x0, y0, x1, y1], keep) {
  let count = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) if (keep(mask.probabilities[y * mask.width + x])) ++count;
  }
  return count / ((x1 - x0) * (y1 - y0));
}

const maskDir = process.argv[2];
if (!maskDir) {
  console.error('usage: node check_reference_masks.mjs MASK_DIR');
  process.exit(2);
}
let failures = 0;
for (const picture of EXPECTED) {
  const mask = readPgm16(join(maskDir, `${picture.name}.pgm`));
  const rows = [
    ...picture.person.map((r) => ({ ...r, share: share(mask, r.box, (p) => p > PERSON_THRESHOLD), least: MOST_OF_THE_PERSON, kind: 'above' })),
    ...picture.background.map((r) => ({ ...r, share: share(mask, r.box, (p) => p <= PERSON_THRESHOLD), least: NEARLY_ALL_THE_BACKGROUND, kind: 'below' })),
  ];
  for (const row of rows) {
    const ok = row.share >= row.least;
    if (!ok) ++failures;
    console.log(`${picture.name} ${row.what}: ${(row.share * 100).toFixed(1)} % ${row.kind} 0.5 ` +
                `(at least ${row.least * 100} %): ${ok ? 'ok' : 'WRONG'}`);
  }
}
if (failures) {
  console.error(`check_reference_masks: ${failures} region(s) wrong`);
  process.exit(1);
}
