// How far a candidate person mask is from the reference one: the mean and largest absolute
// difference of the probabilities, and the intersection over union of the two masks cut at 0.5.
export const DEFAULT_LIMITS = { maxMeanDifference: 0.01, minIoU: 0.97 };
export const PERSON_THRESHOLD = 0.5;

export function maskFigures(reference, candidate) {
  if (reference.width !== candidate.width || reference.height !== candidate.height) {
    throw new Error(`the masks differ in size: ${reference.width}x${reference.height} and ${candidate.width}x${candidate.height}`);
  }
  const a = reference.probabilities;
  const b = candidate.probabilities;
  let sum = 0;
  let largest = 0;
  let both = 0;
  let either = 0;
  for (let i = 0; i < a.length; ++i) {
    const difference = Math.abs(a[i] - b[i]);
    sum += difference;
    largest = Math.max(largest, difference);
    const inA = a[i] > PERSON_THRESHOLD;
    const inB = b[i] > PERSON_THRESHOLD;
    if (inA && inB) ++both;
    if (inA || inB) ++either;
  }
  return {
    meanDifference: sum / a.length,
    largestDifference: largest,
    // Two masks that both find nobody agree completely.
    iou: either === 0 ? 1 : both / either,
    referencePersonPixels: a.filter((p) => p > PERSON_THRESHOLD).length,
  };
}

export function withinLimits(figures, limits = DEFAULT_LIMITS) {
  return figures.meanDifference <= limits.maxMeanDifference && figures.iou >= limits.minIoU;
}
