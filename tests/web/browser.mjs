// The page in Debian's chromium, headless, driven by puppeteer-core from web/node_modules: the
// launch, a small static server for the page's folder, the downloads and every request the page
// and its workers make.
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { accessSync, constants, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, delimiter, dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const nodeModules = join(here, '../../web/node_modules');

export const SKIP = 77;
export function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(SKIP);
}

// Chromium from SFX_CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.SFX_CHROMIUM) return process.env.SFX_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(dir, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

export function loadPuppeteer() {
  if (!existsSync(join(nodeModules, 'puppeteer-core'))) return null;
  return createRequire(join(nodeModules, 'x.js'))('puppeteer-core');
}

// Serves the files of one folder, nothing else.
function startServer(root) {
  const types = { '.html': 'text/html; charset=utf-8', '.txt': 'text/plain; charset=utf-8' };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[file.slice(file.lastIndexOf('.'))] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Opens the page from file:// or from the static server, in a browser of its own whose time zone is
// tz. Returns the page and helpers; close() ends it all.
export async function openPage({ puppeteer, chromium, pagePath, origin, tz }) {
  const profile = mkdtempSync(join(tmpdir(), 'sfx-web-profile-'));
  const downloads = mkdtempSync(join(tmpdir(), 'sfx-web-downloads-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium, ignoreDefaultArgs: true, args, pipe: true,
    env: { ...process.env, TZ: tz },
  });
  let server = null;
  let url;
  let allowed;
  if (origin === 'http') {
    server = await startServer(dirname(pagePath));
    const base = `http://127.0.0.1:${server.address().port}`;
    url = `${base}/${basename(pagePath)}`;
    allowed = (u) => u.startsWith(base + '/');
  } else {
    url = pathToFileURL(pagePath).href;
    allowed = (u) => u.startsWith('file://');
  }
  // Blob and data URLs are the page's own bytes, not requests that leave it.
  const requests = [];
  const record = (u) => { if (!u.startsWith('blob:') && !u.startsWith('data:')) requests.push(u); };
  const page = await browser.newPage();
  page.on('request', (request) => record(request.url()));
  page.on('workercreated', async (worker) => {
    worker.client.on('Network.requestWillBeSent', (event) => record(event.request.url));
    await worker.client.send('Network.enable').catch(() => {});
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));

  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  const names = new Map();
  const waiting = [];
  cdp.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'completed') return;
    const done = { name: names.get(event.guid), bytes: readFileSync(join(downloads, event.guid)) };
    waiting.shift()?.(done);
  });

  const load = async () => {
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  };
  await load();

  return {
    page,
    reload: load,
    // Runs action and waits for the page to finish the request it starts.
    async finish(action) {
      const before = Number(await page.$eval('body', (body) => body.dataset.finished || 0));
      await action();
      await page.waitForFunction((n) => Number(document.body.dataset.finished || 0) > n, { timeout: 120000 }, before);
    },
    // Runs action and returns the download it starts: { name, bytes }; a request the action starts
    // in the page is waited for too.
    async download(action, { request = true } = {}) {
      const done = new Promise((resolve) => waiting.push(resolve));
      if (request) await this.finish(action);
      else await action();
      return done;
    },
    text: (selector) => page.$eval(selector, (node) => node.textContent),
    // What left the page's origin, and the page's script errors.
    strayRequests: () => requests.filter((u) => !allowed(u)),
    errors,
    async close() {
      await browser.close();
      if (server) server.close();
      rmSync(profile, { recursive: true, force: true });
      rmSync(downloads, { recursive: true, force: true });
    },
  };
}
