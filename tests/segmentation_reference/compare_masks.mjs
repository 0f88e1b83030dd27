// Compares a person mask with MediaPipe's for the same picture (both 16-bit PGMs) and prints the
// figures; exits 0 when the mean absolute difference is at most --max-mean-diff (0.01) and the
// IoU of the masks at 0.5 is at least --min-iou (0.97), 1 when not, 2 on a bad argument or file.
//   node compare_masks.mjs [--name NAME] [--max-mean-diff D] [--min-iou I] MEDIAPIPE.pgm CANDIDATE.pgm
import { readPgm16 } from './lib/pgm.mjs';
import { DEFAULT_LIMITS, maskFigures, withinLimits } from './lib/mask_figures.mjs';

function fail(message) {
  console.error(`compare_masks: ${message}`);
  process.exit(2);
}

const limits = { ...DEFAULT_LIMITS };
const files = [];
let name = null;
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
  const number = () => {
    const value = Number(args[++i]);
    if (!Number.isFinite(value)) fail(`${args[i - 1]} needs a number`);
    return value;
  };
  if (args[i] === '--name') name = args[++i];
  else if (args[i] === '--max-mean-diff') limits.maxMeanDifference = number();
  else if (args[i] === '--min-iou') limits.minIoU = number();
  else files.push(args[i]);
}
if (files.length !== 2) fail('usage: compare_masks.mjs [--name NAME] [--max-mean-diff D] [--min-iou I] MEDIAPIPE.pgm CANDIDATE.pgm');

let figures;
try {
  figures = maskFigures(readPgm16(files[0]), readPgm16(files[1]));
} catch (error) {
  fail(error.message);
}
const pass = withinLimits(figures, limits);
console.log(`${name ?? files[1]}: mean difference ${figures.meanDifference.toFixed(5)} (at most ${limits.maxMeanDifference}), ` +
            `IoU at 0.5 ${figures.iou.toFixed(4)} (at least ${limits.minIoU}), ` +
            `largest difference ${figures.largestDifference.toFixed(4)}, ` +
            `person pixels in MediaPipe's mask ${figures.referencePersonPixels}: ${pass ? 'match' : 'MISMATCH'}`);
process.exit(pass ? 0 : 1);
