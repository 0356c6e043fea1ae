// Shared pieces of the browser suite: a static server for the built front end on 127.0.0.1 that
// records what the page asks for, Debian's Chromium started headless on a fresh profile, and the
// way a user reaches the writing surface.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The built front end: FRONTEND_DIST when set, else the CMake build's copy, else Vite's own output. */
export function frontendDist() {
  const candidates = process.env.FRONTEND_DIST
    ? [resolve(process.env.FRONTEND_DIST)]
    : [join(repo, 'build', 'frontend', 'dist'), join(repo, 'frontend', 'dist')];
  const found = candidates.find((dir) => existsSync(join(dir, 'index.html')));
  if (!found) throw new Error(`no built front end (index.html) in ${candidates.join(' or ')}: run cmake --build build`);
  return found;
}

const mimeTypes = new Map([
  ['.html', 'text/html; charset=utf-8'],
  ['.js', 'text/javascript; charset=utf-8'],
  ['.mjs', 'text/javascript; charset=utf-8'],
  ['.css', 'text/css; charset=utf-8'],
  ['.json', 'application/json'],
  ['.map', 'application/json'],
  ['.svg', 'image/svg+xml'],
  ['.png', 'image/png'],
  ['.ico', 'image/x-icon'],
  ['.wasm', 'application/wasm'],
  ['.woff', 'font/woff'],
  ['.woff2', 'font/woff2'],
  ['.ttf', 'font/ttf'],
  ['.txt', 'text/plain; charset=utf-8'],
]);

/** The MIME type the server sends for a file name. */
export function mimeTypeOf(name) {
  return mimeTypes.get(extname(name).toLowerCase()) ?? 'application/octet-stream';
}

/**
 * The file under `root` that a request path names, or null when it names nothing there: the
 * path is decoded once, "/" means index.html, and anything that resolves outside `root` (dot
 * segments, encoded separators, a NUL) is refused.
 */
export function fileFor(root, requestPath) {
  let path;
  try {
    path = decodeURIComponent(requestPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0') || path.includes('\\') || !path.startsWith('/')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const base = resolve(root);
  const file = resolve(base, '.' + path);
  if (!file.startsWith(base + sep)) return null;
  try {
    return statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

/**
 * Serves `root` on 127.0.0.1 at a free port. `requests` lists every path asked for, in order;
 * `clearRequests()` empties it. Nothing is cached by the browser, so each page fetches afresh.
 */
export async function startServer(root = frontendDist()) {
  const requests = [];
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
    requests.push(path);
    const file = req.method === 'GET' || req.method === 'HEAD' ? fileFor(root, req.url ?? '/') : null;
    if (!file) {
      res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' });
      res.end('not found');
      return;
    }
    const body = readFileSync(file);
    res.writeHead(200, {
      'content-type': mimeTypeOf(file),
      'content-length': body.length,
      'cache-control': 'no-store',
    });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', ok);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    clearRequests: () => requests.splice(0),
    close: () => new Promise((ok) => { server.closeAllConnections(); server.close(() => ok()); }),
  };
}

const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Debian's Chromium, headless, on a profile of its own that is removed on close. Returns the
 * browser context; `close()` ends the browser and removes the profile.
 */
export async function startBrowser({ width = 1100, height = 900 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tessaline-chromium-'));
  let context;
  try {
    // The persistent form is the one that takes a user data directory of our choosing.
    context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: chromiumArgs,
      viewport: { width, height },
      timeout: 30000,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    context,
    close: async () => {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** The local-storage key the root reads the untitled draft from, and the key of the editor's look. */
export const draftKey = 'tessaline-desktop-draft';
export const lookKey = 'bkfme-tessa-settings';

/**
 * Opens a page on the app with local storage set to `storage` (key -> value, stored as JSON,
 * the way the front end stores them) before any script of the page runs.
 */
export async function openApp(context, url, storage = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.addInitScript((entries) => {
    localStorage.clear();
    for (const [key, value] of entries) localStorage.setItem(key, JSON.stringify(value));
  }, Object.entries(storage));
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

/**
 * Waits for the writing surface, opening the untitled script from the welcome screen the way a
 * user would when the root shows one first.
 */
export async function reachEditor(page) {
  const input = page.locator('[data-testid="editor-input"]');
  const welcomeNew = page.locator('[data-testid="welcome-new"]');
  await input.or(welcomeNew).first().waitFor({ state: 'attached', timeout: 15000 });
  if (!(await input.count()) && (await welcomeNew.count())) await welcomeNew.click();
  await input.waitFor({ state: 'attached', timeout: 15000 });
  await page.locator('[data-page-sheet="0"]').waitFor({ state: 'visible', timeout: 15000 });
}

/**
 * Starts the server on the built front end and a browser before the file's tests and closes
 * both after them; the returned record's `server` and `browser` are set once started.
 */
export function useServerAndBrowser() {
  const shared = { server: undefined, browser: undefined };
  before(async () => {
    shared.server = await startServer();
    shared.browser = await startBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

/** Fails unless the surface's first drawn line is a line of `draft` (the root opened the seeded draft). */
export async function assertDraftShown(page, draft) {
  const first = await page.evaluate(() => document.querySelector('[data-line-kind]')?.textContent ?? '');
  const lines = new Set(draft.split('\n').map((line) => line.trim()).filter((line) => line !== ''));
  assert.ok(lines.has(first.trim()), `the root shows the untitled draft seeded in local storage (first line drawn: ${JSON.stringify(first)})`);
}
