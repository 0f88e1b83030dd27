// MediaPipe's own person segmentation (npm @mediapipe/selfie_segmentation, its wasm and WebGL
// runtime) in Debian's headless Chromium, driven by playwright-core: the independent reference
// for our network. Writes each picture's person probability as a 16-bit PGM at the picture's
// size. The package's files are served from 127.0.0.1 by a static server of this script's own;
// any other request the page makes is refused and fails the run.
//   node mediapipe_masks.mjs [--model square|landscape] INPUT.png OUTPUT.pgm [INPUT.png OUTPUT.pgm ...]
// --model applies to the pairs after it (default square); it may be given again between pairs.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { findOnPath } from './lib/find_on_path.mjs';
import { readPngRgba } from './lib/png.mjs';
import { writePgm16 } from './lib/pgm.mjs';
import { startPackageServer } from './lib/package_server.mjs';

const MODELS = {
  square: { selection: 0, width: 256, height: 256, file: 'selfie_segmentation.tflite' },
  landscape: { selection: 1, width: 256, height: 144, file: 'selfie_segmentation_landscape.tflite' },
};

const CHROMIUM_ARGS = [
  '--headless',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

function usage(message) {
  console.error(`mediapipe_masks: ${message}`);
  console.error('usage: node mediapipe_masks.mjs [--model square|landscape] INPUT.png OUTPUT.pgm [...]');
  process.exit(2);
}

function parseJobs(args) {
  const jobs = [];
  let model = 'square';
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--model') {
      model = args[++i];
      if (!MODELS[model]) usage(`unknown model "${model}"`);
    } else {
      if (i + 1 >= args.length) usage(`"${args[i]}" has no output file`);
      jobs.push({ model, input: args[i], output: args[i + 1] });
      ++i;
    }
  }
  if (jobs.length === 0) usage('no pictures given');
  return jobs;
}

async function main() {
  const started = performance.now();
  const jobs = parseJobs(process.argv.slice(2));
  const pictures = jobs.map((job) => {
    const picture = readPngRgba(job.input);
    const { width, height } = MODELS[job.model];
    if (picture.width !== width || picture.height !== height) {
      usage(`${job.input} is ${picture.width}x${picture.height}; the ${job.model} model takes ${width}x${height}`);
    }
    return picture;
  });

  const executablePath = findOnPath(['chromium', 'chromium-browser']);
  if (!executablePath) throw new Error('no chromium on PATH (Debian package "chromium")');
  const server = await startPackageServer();
  const profile = mkdtempSync(join(tmpdir(), 'qv-mediapipe-profile-'));
  let context = null;
  try {
    // A persistent context on a fresh folder: the profile is ours, new for every run.
    context = await chromium.launchPersistentContext(profile, {
      executablePath, headless: true, args: CHROMIUM_ARGS,
    });
    const refused = [];
    const fetched = new Set();
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(server.origin + '/')) {
        fetched.add(new URL(url).pathname.slice(1));
        return route.continue();
      }
      refused.push(url);
      return route.abort();
    });
    const page = context.pages()[0] ?? await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') console.error(`mediapipe_masks: page: ${message.text()}`);
    });
    await page.goto(`${server.origin}/index.html`);
    const loaded = performance.now();

    // One model after the other: changing the model reloads MediaPipe's graph.
    const order = [...jobs.keys()].sort((a, b) =>
      MODELS[jobs[a].model].selection - MODELS[jobs[b].model].selection || a - b);
    for (const index of order) {
      const job = jobs[index];
      const picture = pictures[index];
      const { selection, width, height, file } = MODELS[job.model];
      const answer = await page.evaluate(
        ([s, w, h, data]) => window.segment(s, w, h, data),
        [selection, width, height, Buffer.from(picture.rgba).toString('base64')]);
      if (answer.maskWidth !== width || answer.maskHeight !== height) {
        throw new Error(`${job.input}: MediaPipe's mask is ${answer.maskWidth}x${answer.maskHeight}, not ${width}x${height}`);
      }
      // MediaPipe scales any picture to its model's input, so the mask's size cannot tell which
      // model ran: the model file the page fetched does.
      if (!fetched.has(file)) throw new Error(`${job.input}: MediaPipe never loaded ${file}`);
      const alpha = Buffer.from(answer.alphaBase64, 'base64');
      const probabilities = new Float32Array(width * height);
      for (let i = 0; i < probabilities.length; ++i) probabilities[i] = alpha[i] / 255;
      writePgm16(job.output, width, height, probabilities);
      console.log(`mediapipe_masks: ${job.model} ${job.input} -> ${job.output}`);
    }
    if (pageErrors.length) throw new Error(`errors in the page: ${pageErrors.join('; ')}`);
    if (refused.length) throw new Error(`the page asked for files from outside: ${refused.join(', ')}`);
    const finished = performance.now();
    console.log(`mediapipe_masks: ${jobs.length} picture(s) in ${((finished - started) / 1000).toFixed(1)} s ` +
                `(browser and page ${((loaded - started) / 1000).toFixed(1)} s, pictures ${((finished - loaded) / 1000).toFixed(1)} s)`);
  } finally {
    if (context) await context.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`mediapipe_masks: ${error.stack ?? error}`);
  process.exit(1);
});
