// A static file server on 127.0.0.1 (a free port) for the page and MediaPipe's package folder:
// only files named in that folder are served, nothing from outside it, nothing fetched elsewhere.
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

export function mediapipePackageDir() {
  const require = createRequire(import.meta.url);
  return dirname(require.resolve('@mediapipe/selfie_segmentation/package.json'));
}

export async function startPackageServer() {
  const packageDir = mediapipePackageDir();
  const files = new Map(readdirSync(packageDir).map((name) => [`/${name}`, join(packageDir, name)]));
  files.set('/index.html', join(dirname(fileURLToPath(import.meta.url)), 'page.html'));
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = files.get(path);
    if (request.method !== 'GET' || !file) {
      response.writeHead(404).end();
      return;
    }
    const extension = path.slice(path.lastIndexOf('.'));
    response.writeHead(200, { 'Content-Type': TYPES[extension] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
