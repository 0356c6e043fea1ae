// Writing-surface benchmark on the generated 150-page script, in Debian's Chromium and in the
// program's own web view (under Xvfb through the end-to-end driver):
// - open to first painted sheet, as the editor itself measures it (from being given the script);
// - the edit itself (layout, pagination and drawing, all synchronous in the input handler);
// - typing latency from key-down to the next painted frame with the caret mid-script, beside the
//   same probe on a bare textarea laid over the same page (the floor: what the browser itself
//   takes for a key in a text field), the two typed into in turns of ten keys at a writer's
//   pace (PACE=off: back to back), so that the change report runs among the keys as it does
//   while someone types;
// - DOM nodes drawn, against the window of visible rows plus 12 either side.
// Key sounds are on, as they are by default, and the typing starts after a writer's pause in
// which they open their audio output (printed: whether it runs); KEY_SOUNDS=off types without.
//   npx tsx bench/editorTyping.ts [KEYS]   (skip a target with NO_CHROMIUM=1 or NO_WEBVIEW=1)
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { loadavg, tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import solid from 'vite-plugin-solid';
import tailwindcss from 'tailwindcss';
import { tailwindConfig } from '../frontend/src/editor/styles/tailwind.config';
import { firstSheetMeasure } from '../frontend/src/editor/openTiming';
import { defaultKeySounds, keySoundsStorageKey, serialiseKeySounds, withEnabled } from '../frontend/src/keysounds/keySoundSettings';
import { audioRunningMark } from '../frontend/src/keysounds/pageAudio';
import { generateScript } from './generateScript';

const keys = Number(process.argv[2] ?? 60);
const browserPath = '/usr/bin/chromium';
/** What the page answers after the typing. */
type Counted = Pick<Figures, 'nodes' | 'linesDrawn' | 'visibleRows'> & {
  bench: { editor: Probe; textarea: Probe; writes: StorageWrite[]; timers: Record<string, number[]> };
};
const script = generateScript();
const keySoundsOn = process.env.KEY_SOUNDS !== 'off';
/** A page script storing the key sounds as this run wants them, before the editor reads them. */
const storeKeySounds = `localStorage.setItem(${JSON.stringify(keySoundsStorageKey)}, ${JSON.stringify(
  serialiseKeySounds(withEnabled(defaultKeySounds, keySoundsOn)),
)})`;
/** The pause after the script is open and before the typing: longer than the key sounds' wait for a quiet moment. */
const writersPauseMs = 3000;
/** A page expression: the key sounds' state as the typing starts. */
const keySoundsState = `(${JSON.stringify(keySoundsOn)} ? (performance.getEntriesByName(${JSON.stringify(audioRunningMark)}).length > 0 ? 'on, audio output running' : 'on, no audio output') : 'off')`;

interface Probe {
  edit: number[];
  latency: number[];
  frameWait: number[];
  /** From the key-down's time stamp to its first handler: the page was busy with something else. */
  inputDelay: number[];
  /** Each key's key-down time stamp and end of its painted frame. */
  spans: [number, number][];
  /**
   * Each key's handlers done and its task over (NaN when the frame came first), from its key-down,
   * and its frame from the frame's start to what ran after it.
   */
  steps: [number, number, number][];
}

/** Local-storage writes while typing (the host's recovery copies): start, duration, characters. */
type StorageWrite = [number, number, number];

interface Figures {
  openMs: number;
  keySounds: string;
  editor: Probe;
  textarea: Probe;
  writes: StorageWrite[];
  timers: Record<string, number[]>;
  nodes: number;
  linesDrawn: number;
  visibleRows: number;
}

// Runs in the page before typing. For each key it notes, in the probe of the field typed into,
// the edit's time in the input handler, and, from the key-down's time stamp to the end of the
// next painted frame, the whole latency and the part of it spent idle between the end of the
// key's handling (its microtasks included) and the start of that frame: the wait for the
// display's next frame, which no page can shorten.
const installProbes = `
  const probe = () => ({ edit: [], latency: [], frameWait: [], inputDelay: [], spans: [], steps: [] });
  window.__bench = { editor: probe(), textarea: probe(), writes: [], timers: {} };
  // Timer callbacks that ran 2 ms or more, by the delay they were set with (the change report
  // 120 ms and 1000 ms and its text handed to the host 0 ms after, the autosave 1200 ms and
  // 5000 ms): what runs between keys.
  const setTimer = window.setTimeout;
  window.setTimeout = function (run, ms, ...rest) {
    if (typeof run !== 'function') return setTimer.call(window, run, ms, ...rest);
    return setTimer.call(window, (...args) => {
      const start = performance.now();
      try { return run(...args); }
      finally {
        const took = performance.now() - start;
        if (took >= 2) (window.__bench.timers[ms ?? 0] ??= []).push(took);
      }
    }, ms, ...rest);
  };
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    const start = performance.now();
    try { return setItem.call(this, key, value); }
    finally { window.__bench.writes.push([start, performance.now() - start, String(value).length]); }
  };
  window.__benchTarget = 'editor';
  let editStart = 0;
  let handled = 0;
  // What runs first after a point of the key's handling: a timer or a message set there, whichever
  // the engine runs first (the web view carries a message-channel message through another process,
  // which under load takes longer than the frame itself; Chromium may run a timer late).
  const firsts = new Map();
  let nextFirst = 0;
  const firstChannel = new MessageChannel();
  const runFirst = (id) => {
    const run = firsts.get(id);
    if (run) { firsts.delete(id); run(); }
  };
  firstChannel.port1.onmessage = (event) => runFirst(event.data);
  const afterTask = (run) => {
    const id = nextFirst++;
    firsts.set(id, run);
    firstChannel.port2.postMessage(id);
    setTimer.call(window, () => runFirst(id), 0);
  };
  // The key's handling ends with the task it runs in: what the engine does after the handlers
  // (the text field's own insertion, style and layout forced by the editing code) is work for
  // the key, not a wait. What runs after that task marks its end, unless the engine runs the
  // frame first (Chromium gives frames after input precedence); then the end of the last
  // handler stands for it, as the frame's start does not say how long it waited.
  let keySeq = 0;
  let handlersDone = 0;
  const noteHandled = () => {
    const seq = keySeq;
    queueMicrotask(() => { handlersDone = performance.now(); });
    afterTask(() => { if (seq === keySeq) handled = performance.now(); });
  };
  window.__benchNoteHandled = noteHandled;
  addEventListener('beforeinput', () => { editStart = performance.now(); }, true);
  addEventListener('beforeinput', () => { window.__bench[window.__benchTarget].edit.push(performance.now() - editStart); }, false);
  addEventListener('beforeinput', noteHandled, false);
  addEventListener('keydown', noteHandled, false);
  addEventListener('keydown', (event) => {
    const start = event.timeStamp;
    // Until this key's handling is over, no time counts as waiting.
    keySeq++;
    handled = Infinity;
    handlersDone = start;
    const into = window.__bench[window.__benchTarget];
    into.inputDelay.push(Math.max(0, performance.now() - start));
    // The frame's style, layout and painting follow its animation-frame callbacks in the same
    // task; what runs after it comes once they are done.
    requestAnimationFrame(() => {
      const frameStart = performance.now();
      const end = handled <= frameStart ? handled : handlersDone;
      const handlersAt = handlersDone;
      const taskAt = handled <= frameStart ? handled : NaN;
      afterTask(() => {
        into.steps.push([handlersAt - start, taskAt - start, performance.now() - frameStart]);
        into.latency.push(performance.now() - start);
        into.spans.push([start, performance.now()]);
        into.frameWait.push(Math.max(0, frameStart - end));
      });
    });
  }, true);`;

// Runs in the page: a plain textarea laid over the page's top left corner, its own key events
// kept from the page's handlers (the probe still notes when each was handled); answers its centre.
const addTextarea = `
  const field = document.createElement('textarea');
  field.setAttribute('data-bench', 'floor');
  field.style.cssText = 'position:fixed;left:8px;top:8px;width:320px;height:120px;z-index:2147483647;font:16px monospace';
  for (const type of ['keydown', 'keypress', 'keyup', 'beforeinput', 'input']) {
    field.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'keydown' || type === 'beforeinput') window.__benchNoteHandled?.();
    });
  }
  document.body.appendChild(field);
  const r = field.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`;

// Runs in the page: scrolls to the middle of the script and answers the centre of a line there.
const scrollToMiddle = `
  const box = document.querySelector('[data-testid="editor-scroll"]');
  box.scrollTop = (box.scrollHeight - box.clientHeight) / 2;
  box.dispatchEvent(new Event('scroll'));
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const mid = box.getBoundingClientRect().top + box.clientHeight / 2;
    const lines = [...document.querySelectorAll('[data-line-kind="action"]')]
      .map((l) => l.getBoundingClientRect()).filter((r) => r.width > 20);
    lines.sort((a, b) => Math.abs(a.top - mid) - Math.abs(b.top - mid));
    const r = lines[0];
    resolve({ x: r.left + 4, y: r.top + r.height / 2 });
  })));`;

const countNodes = `
  const box = document.querySelector('[data-testid="editor-scroll"]');
  const lineH = parseFloat(getComputedStyle(document.querySelector('[data-testid="sheet-container"]')).lineHeight);
  return {
    nodes: document.getElementsByTagName('*').length,
    linesDrawn: document.querySelectorAll('[data-line-kind]').length,
    visibleRows: Math.ceil(box.clientHeight / lineH),
    bench: window.__bench,
  };`;

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function mean(values: number[]): number {
  return values.length === 0 ? NaN : values.reduce((sum, v) => sum + v, 0) / values.length;
}

/** Key-down to paint less the idle wait for the display's frame, per key. */
const workOf = (p: Probe) => p.latency.map((latency, i) => latency - (p.frameWait[i] ?? 0));

function print(target: string, f: Figures): void {
  const ms = (v: number) => `${v.toFixed(2)} ms`;
  const { editor, textarea } = f;
  console.log(`${target}: open to first painted sheet ${ms(f.openMs)}; key sounds ${f.keySounds}`);
  console.log(`${target}: edit (layout + pagination + drawing) median ${ms(quantile(editor.edit, 0.5))}, p95 ${ms(quantile(editor.edit, 0.95))} over ${editor.edit.length} keys`);
  console.log(`${target}: key-down to next paint, caret mid-script: median ${ms(quantile(editor.latency, 0.5))}, p95 ${ms(quantile(editor.latency, 0.95))} over ${editor.latency.length} keys`);
  console.log(`${target}:   of which idle until the display's next frame: median ${ms(quantile(editor.frameWait, 0.5))}, p95 ${ms(quantile(editor.frameWait, 0.95))}`);
  const work = workOf(editor);
  const floor = workOf(textarea);
  console.log(`${target}:   key-down to paint less that wait: median ${ms(quantile(work, 0.5))}, p95 ${ms(quantile(work, 0.95))}, worst key ${ms(Math.max(...work))}`);
  console.log(`${target}: bare textarea in the same page, the same less the wait: median ${ms(quantile(floor, 0.5))}, p95 ${ms(quantile(floor, 0.95))} over ${floor.length} keys (whole: median ${ms(quantile(textarea.latency, 0.5))})`);
  console.log(
    `${target}: editor over the floor: median +${ms(quantile(work, 0.5) - quantile(floor, 0.5))} (target at most +2 ms), editor p95 ${ms(quantile(work, 0.95))} (target at most 16 ms)`,
  );
  console.log(`${target}:   input delay (key-down to its first handler): median ${ms(quantile(editor.inputDelay, 0.5))}, p95 ${ms(quantile(editor.inputDelay, 0.95))}`);
  // The page's clock may count whole milliseconds (the web view's does): means over many keys still tell the steps apart.
  const steps = (p: Probe) => [0, 1, 2].map((i) => ms(mean(p.steps.map((step) => step[i]).filter((v) => !Number.isNaN(v)))));
  const [handlers, task, frame] = steps(editor);
  const [floorHandlers, floorTask, floorFrame] = steps(textarea);
  console.log(
    `${target}:   where a key's work went, as means from its key-down: handlers done ${handlers}, its task over ${task}, its frame ${frame} from the frame's start to the task after it; ` +
      `the bare textarea: ${floorHandlers}, ${floorTask}, ${floorFrame}`,
  );
  // Which keys waited on a storage write (the host's recovery copy or draft, written with the change report).
  const big = f.writes.filter(([, , chars]) => chars > 10000);
  const hit = editor.spans.map(([from, to]) => big.some(([start, took]) => start < to && start + took > from));
  const slow = work.filter((_, i) => hit[i]);
  console.log(
    `${target}: ${big.length} storage writes over 10,000 characters while typing (median ${ms(quantile(big.map((w) => w[1]), 0.5))}, longest ${ms(Math.max(0, ...big.map((w) => w[1])))}); ` +
      `${slow.length} of ${work.length} editor keys were painted after one began (those keys: median ${ms(quantile(slow, 0.5))}; the others: median ${ms(quantile(work.filter((_, i) => !hit[i]), 0.5))}, p95 ${ms(quantile(work.filter((_, i) => !hit[i]), 0.95))})`,
  );
  const timers = Object.entries(f.timers).map(
    ([delay, took]) => `${delay} ms: ${took.length} (median ${ms(quantile(took, 0.5))}, longest ${ms(Math.max(...took))})`,
  );
  console.log(`${target}: timer callbacks of 2 ms or more while typing, by their delay: ${timers.join('; ') || 'none'}`);
  console.log(`${target}: ${f.nodes} DOM nodes, ${f.linesDrawn} lines drawn for ${f.visibleRows} visible rows (window: visible + 24)`);
}

/** What the typing needs of a browser: script, a click at a point, one key and the wait for the frame after it. */
interface Driver {
  run<T>(script: string): Promise<T>;
  click(x: number, y: number): Promise<void>;
  press(key: 'a' | ' '): Promise<void>;
}

/**
 * The pauses after each key, in ms, taken in turn: a writer's pace (five or six keys a second, some
 * quicker, some after a moment's thought), so that the change report, which waits for a pause of
 * 120 ms, runs among the keys as it does while someone types. PACE=off types each key as soon as
 * the frame of the one before has been painted.
 */
const paced = process.env.PACE !== 'off';
const pausesMs = [60, 140, 90, 200, 110, 170, 70, 260, 130, 100, 180, 80, 150, 330];
/** The pause before the typing moves to the other field: the report and the autosave of the turn run in it, not in the other field's keys. */
const settleMs = 1500;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Types `keys` keys in turns of ten, into the editor at `at` and into the bare textarea by turns. */
async function typeInTurns(driver: Driver, at: { x: number; y: number }): Promise<void> {
  const field = await driver.run<{ x: number; y: number }>(`(() => {${addTextarea}})()`);
  await driver.run(`(() => {${installProbes}})()`);
  const turn = 10;
  for (let i = 0; i < 2 * keys; i++) {
    if (i % turn === 0) {
      const target = (i / turn) % 2 === 0 ? 'editor' : 'textarea';
      const point = target === 'editor' ? at : field;
      if (paced && i > 0) await sleep(settleMs);
      await driver.click(point.x, point.y);
      await driver.run(`window.__benchTarget = ${JSON.stringify(target)}`);
    }
    await driver.press(i % 7 === 6 ? ' ' : 'a');
    if (paced) await sleep(pausesMs[i % pausesMs.length]);
  }
}

const mime: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.woff': 'font/woff' };

async function buildPage(dir: string): Promise<void> {
  await build({
    configFile: false,
    logLevel: 'error',
    plugins: [solid()],
    css: { postcss: { plugins: [tailwindcss(tailwindConfig)] } },
    resolve: { conditions: ['browser'] },
    build: {
      outDir: dir,
      emptyOutDir: true,
      assetsInlineLimit: 0,
      cssCodeSplit: false,
      lib: { entry: new URL('./editorTypingPage.tsx', import.meta.url).pathname, formats: ['es'], fileName: () => 'page.js' },
    },
  });
  writeFileSync(
    join(dir, 'index.html'),
    '<!doctype html><html lang="en"><head><meta charset="utf-8"><link rel="stylesheet" href="style.css"></head>' +
      '<body style="margin:0"><div id="root" style="height:100vh"></div><script type="module" src="page.js"></script></body></html>',
  );
}

function serve(dir: string): Promise<{ server: Server; url: string }> {
  const server = createServer((request, response) => {
    const path = join(dir, decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname).replace(/^\/+/, '') || 'index.html');
    if (!path.startsWith(dir) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': mime[extname(path)] ?? 'application/octet-stream' }).end(readFileSync(path));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const address = server.address();
    resolve({ server, url: `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/` });
  }));
}

async function inChromium(): Promise<Figures> {
  const dir = mkdtempSync(join(tmpdir(), 'tessaline-editor-bench-'));
  const { server, url } = await (async () => {
    await buildPage(dir);
    return serve(dir);
  })();
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
    await page.goto(url);
    await page.waitForFunction('typeof window.mountEditor === "function"');
    await page.evaluate('document.fonts.ready');
    await page.evaluate(storeKeySounds);
    const openMs = (await page.evaluate(`window.mountEditor(${JSON.stringify(script)})`)) as number;
    await new Promise((resolve) => setTimeout(resolve, writersPauseMs));
    const keySounds = (await page.evaluate(keySoundsState)) as string;
    const at = (await page.evaluate(`(async () => {${scrollToMiddle}})()`)) as { x: number; y: number };
    await typeInTurns(
      {
        run: <T>(code: string) => page.evaluate(code) as Promise<T>,
        click: (x, y) => page.mouse.click(x, y),
        press: async (key) => {
          await page.keyboard.press(key === ' ' ? 'Space' : 'KeyA');
          await page.evaluate('new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))');
        },
      },
      at,
    );
    const counted = (await page.evaluate(`(() => {${countNodes}})()`)) as Counted;
    return { openMs, keySounds, editor: counted.bench.editor, textarea: counted.bench.textarea, writes: counted.bench.writes, timers: counted.bench.timers, ...counted };
  } finally {
    await browser.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

async function inWebView(): Promise<Figures> {
  const { appBinary, homeEnv, launchApp, makeHome, removeHome, stopDisplay } = await import('../tests/e2e/webdriver.mjs');
  const home = makeHome();
  const app = await launchApp({ home });
  try {
    // The script is opened in the running program as the desktop opens a file: a later start
    // names it and hands it over (before it would open a display of its own).
    await app.waitFor('return document.querySelector("[data-testid=welcome-new]") !== null', { what: 'the welcome screen' });
    // As a user would, open it a moment after the start: the web view paints its first frames
    // after a start in its own time, and that belongs to the start-up figure (bench/startup.ts).
    await new Promise((resolve) => setTimeout(resolve, 3000));
    await app.execute(storeKeySounds);
    const file = join(home, 'Long Script.fountain');
    writeFileSync(file, script);
    const later = spawnSync(appBinary, [file], { env: { ...process.env, ...homeEnv(home) }, timeout: 20000 });
    if (later.status !== 0) throw new Error(`the later start ended with ${later.status}: ${later.stderr}`);
    await app.waitFor('return document.querySelectorAll("[data-page-sheet]").length > 100', { what: 'the long script', timeoutMs: 30000 });
    const openMs = await app.waitFor<number>(
      `const m = performance.getEntriesByName(${JSON.stringify(firstSheetMeasure)}, 'measure').at(-1); return m ? m.duration : 0;`,
      { what: "the editor's open measure" },
    );
    await new Promise((resolve) => setTimeout(resolve, writersPauseMs));
    const keySounds = await app.execute<string>(`return ${keySoundsState};`);
    const at = await app.executeAsync<{ x: number; y: number }>(
      `const done = arguments[arguments.length - 1]; (async () => {${scrollToMiddle}})().then(done);`,
    );
    await typeInTurns(
      {
        run: <T>(code: string) => app.execute<T>(`return ${code};`),
        click: async (x, y) => {
          await app.actions([
            {
              type: 'pointer',
              id: 'mouse',
              parameters: { pointerType: 'mouse' },
              actions: [
                { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
                { type: 'pointerDown', button: 0 },
                { type: 'pointerUp', button: 0 },
              ],
            },
          ]);
        },
        press: async (key) => {
          await app.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }]);
          // Each key waits for the frame after it, as in Chromium, so one key's paint is not queued behind the next.
          await app.executeAsync('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => setTimeout(done, 0));');
        },
      },
      at,
    );
    const counted = await app.execute<Counted>(countNodes);
    return { openMs, keySounds, editor: counted.bench.editor, textarea: counted.bench.textarea, writes: counted.bench.writes, timers: counted.bench.timers, ...counted };
  } finally {
    await app.close();
    removeHome(home);
    await stopDisplay();
  }
}

console.log(`script: ${script.split('\n').length} lines, ${(script.length / 1024).toFixed(0)} KB; ${keys} keys typed into each field, ${paced ? "at a writer's pace" : 'back to back'}; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
if (process.env.NO_CHROMIUM) console.log('chromium: skipped');
else if (!existsSync(browserPath)) console.log(`chromium: not installed at ${browserPath}; skipped`);
else print('chromium', await inChromium());
if (process.env.NO_WEBVIEW) console.log('web view: skipped');
else if (!existsSync(new URL('../build/tessaline', import.meta.url).pathname)) console.log('web view: build/tessaline not built; skipped');
else print('web view', await inWebView());
