// A small W3C WebDriver client for the end-to-end suites: starts WebKitWebDriver on a free
// port (and Xvfb when no display is set), opens a session that launches build/tessaline with
// --automation, and drives the real window. Every launch gets its own HOME and XDG folders.
// Suites use `launchApp()` and must call `app.close()` (safe to call twice).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, afterEach, before } from 'node:test';

const repoRoot = resolve(new URL('../..', import.meta.url).pathname);
// Absolute, so that a test may start it from another working folder (a second launch from the user's folder).
export const appBinary = resolve(process.env.TESSALINE_BINARY ?? join(repoRoot, 'build', 'tessaline'));
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const live = new Set();

function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function killGroup(child, signal) {
  if (!child) return;
  try {
    process.kill(-child.pid, signal);
  } catch {
    try {
      child.kill(signal);
    } catch {
      /* already gone */
    }
  }
}

function childrenOf(pid) {
  try {
    return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function groupAlive(child) {
  try {
    process.kill(-child.pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Stops a process started with `detached` and everything in its group (the driver and the
// program it launched), waiting until the whole group is gone: a program that is still
// writing its profile must not meet the next launch.
async function stopProcess(child, graceMs = 5000) {
  if (!child) return;
  killGroup(child, 'SIGTERM');
  const until = Date.now() + graceMs;
  while (groupAlive(child) && Date.now() < until) await sleep(50);
  if (groupAlive(child)) {
    killGroup(child, 'SIGKILL');
    for (let i = 0; i < 40 && groupAlive(child); i++) await sleep(50);
  }
}

// One X server for the whole test process when none is given.
let display = process.env.DISPLAY;
let xvfb = null;
async function ensureDisplay() {
  if (display) return display;
  for (let n = 90; n < 190; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const child = spawn('Xvfb', [`:${n}`, '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'], {
      stdio: 'ignore',
      detached: true,
    });
    live.add(child);
    for (let i = 0; i < 50 && child.exitCode === null; i++) {
      if (existsSync(`/tmp/.X11-unix/X${n}`)) {
        xvfb = child;
        display = `:${n}`;
        return display;
      }
      await sleep(100);
    }
    live.delete(child);
    await stopProcess(child);
  }
  throw new Error('cannot start Xvfb');
}

function cleanupSync() {
  for (const child of live) killGroup(child, 'SIGKILL');
}
process.once('exit', cleanupSync);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    cleanupSync();
    process.exit(1);
  });
}

/** A fresh folder standing in for the user's home; remove it with `removeHome`. */
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'tessaline-e2e-'));
  for (const sub of ['data', 'config', 'cache', 'runtime']) mkdirSync(join(home, sub), { mode: 0o700 });
  return home;
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}

/** The variables that put a program's home, data, configuration, cache and runtime folders inside `home`. */
export function homeEnv(home) {
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
}

class WebDriverError extends Error {}

/** One running program, driven through one WebDriver session. */
export class App {
  constructor(driver, base, sessionId, log) {
    this.driver = driver;
    this.base = base;
    this.sessionId = sessionId;
    this.log = log;
  }

  async request(method, path, body, timeoutMs = 30000) {
    const url = `${this.base}/session/${this.sessionId}${path}`;
    const response = await fetch(url, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const json = await response.json().catch(() => ({}));
    if (!response.ok) {
      const v = json.value ?? {};
      throw new WebDriverError(`${method} ${path}: ${v.error ?? response.status}: ${v.message ?? ''}`);
    }
    return json.value;
  }

  /** Runs `script` (a function body) in the page; `arguments` holds `args`. */
  execute(script, ...args) {
    return this.request('POST', '/execute/sync', { script, args });
  }

  /** Like execute, but the script ends by calling `arguments[arguments.length - 1](result)`. */
  executeAsync(script, ...args) {
    return this.request('POST', '/execute/async', { script, args });
  }

  /**
   * Polls `script` until it answers a truthy value; answers that value. The limit is generous:
   * a wait ends as soon as its condition holds, and a loaded 2-core machine is slow.
   */
  async waitFor(script, { timeoutMs = 30000, intervalMs = 100, what = script } = {}) {
    const until = Date.now() + timeoutMs;
    let last;
    while (Date.now() < until) {
      try {
        last = await this.execute(script);
        if (last) return last;
      } catch (e) {
        last = e;
      }
      await sleep(intervalMs);
    }
    throw new Error(`timed out waiting for ${what} (last: ${last})`);
  }

  title() {
    return this.request('GET', '/title');
  }
  windowRect() {
    return this.request('GET', '/window/rect');
  }
  setWindowRect(rect) {
    return this.request('POST', '/window/rect', rect);
  }
  async findElement(css) {
    const value = await this.request('POST', '/element', { using: 'css selector', value: css });
    return value[ELEMENT_KEY];
  }
  click(element) {
    return this.request('POST', `/element/${element}/click`, {});
  }
  sendKeys(element, text) {
    return this.request('POST', `/element/${element}/value`, { text });
  }
  actions(actions) {
    return this.request('POST', '/actions', { actions });
  }
  /** A PNG of the window as a Buffer. */
  async screenshot() {
    return Buffer.from(await this.request('GET', '/screenshot'), 'base64');
  }

  /**
   * Closes the window as a user would (so the program ends its own way and writes out its
   * profile), then ends the session and the driver; never throws.
   */
  async close() {
    if (!this.driver) return;
    const driver = this.driver;
    this.driver = null;
    live.delete(driver);
    const programs = childrenOf(driver.pid);
    try {
      await this.request('DELETE', '/window', undefined, 5000);
    } catch {
      /* the window may already be gone */
    }
    const until = Date.now() + 10000;
    while (programs.some(alive) && Date.now() < until) await sleep(50);
    try {
      await fetch(`${this.base}/session/${this.sessionId}`, { method: 'DELETE', signal: AbortSignal.timeout(5000) });
    } catch {
      /* the driver is stopped below either way */
    }
    await stopProcess(driver);
    for (const pid of programs.filter(alive)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
  }
}

/**
 * Starts the program under WebKitWebDriver. `home` (from makeHome) is its HOME and XDG base;
 * `args` are passed after --automation. Answers an App once the session exists.
 */
export async function launchApp({ home, args = [], env = {}, binary = appBinary, startTimeoutMs = 60000 } = {}) {
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build it first`);
  const port = await freePort();
  const childEnv = { ...process.env, DISPLAY: await ensureDisplay(), ...homeEnv(home), ...env };
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: childEnv,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  live.add(driver);
  let log = '';
  const keep = (chunk) => {
    log = (log + chunk).slice(-20000);
  };
  driver.stdout.on('data', keep);
  driver.stderr.on('data', keep);
  const base = `http://127.0.0.1:${port}`;
  try {
    const until = Date.now() + startTimeoutMs;
    for (;;) {
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${log}`);
      try {
        const status = await fetch(`${base}/status`, { signal: AbortSignal.timeout(1000) });
        if (status.ok) break;
      } catch {
        /* not listening yet */
      }
      if (Date.now() > until) throw new Error('WebKitWebDriver did not start');
      await sleep(50);
    }
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } },
        },
      }),
      signal: AbortSignal.timeout(startTimeoutMs),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`new session: ${JSON.stringify(json.value)} ${log}`);
    return new App(driver, base, json.value.sessionId, () => log);
  } catch (e) {
    live.delete(driver);
    await stopProcess(driver);
    throw e;
  }
}

/** Stops the X server this module started, if any. */
export async function stopDisplay() {
  if (xvfb) {
    live.delete(xvfb);
    await stopProcess(xvfb);
    xvfb = null;
    display = process.env.DISPLAY;
  }
}

/**
 * The script that answers true once the front end has rendered into #root: the page's markup
 * holds a picture of the first screen (marked data-first-screen) until then.
 */
export const frontEndMounted =
  'const root = document.getElementById("root"); return root?.childElementCount > 0 && !root.querySelector("[data-first-screen]")';

/**
 * One program for the enclosing `describe`: launched with a fresh home before its tests (and,
 * when `ready` is given, once that script answers true), closed and its home removed after.
 * Answers { app, home }, filled in when the tests run.
 */
export function appForSuite({ args = [], env = {}, ready = frontEndMounted, what = 'the front end' } = {}) {
  const suite = { app: null, home: null };
  before(async () => {
    suite.home = makeHome();
    suite.app = await launchApp({ home: suite.home, args, env });
    if (ready) await suite.app.waitFor(ready, { what });
  });
  after(async () => {
    await suite.app?.close();
    if (suite.home) removeHome(suite.home);
  });
  return suite;
}

/**
 * The program of each test in the enclosing block: a test puts the home it made in `home` and the
 * program it launched in `app`; after each test the program is closed and its home removed.
 */
export function appPerTest() {
  const run = { app: undefined, home: undefined };
  afterEach(async () => {
    await run.app?.close();
    run.app = undefined;
    if (run.home) removeHome(run.home);
    run.home = undefined;
  });
  return run;
}
