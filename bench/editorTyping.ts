// Writing-surface benchmark on the generated 150-page script, in Debian's Chromium and in the
// program's own web view (under Xvfb through the end-to-end driver):
// - open to first painted sheet, as the editor itself measures it (from being given the script);
// - the edit itself (layout, pagination and drawing, all synchronous in the input handler);
// - typing latency from key-down to the next painted frame with the caret mid-script;
// - DOM nodes drawn, against the window of visible rows plus 12 either side.
//   npx tsx bench/editorTyping.ts [KEYS]   (skip a target with NO_CHROMIUM=1 or NO_WEBVIEW=1)
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import solid from 'vite-plugin-solid';
import tailwindcss from 'tailwindcss';
import { tailwindConfig } from '../frontend/src/editor/styles/tailwind.config';
import { firstSheetMeasure } from '../frontend/src/editor/openTiming';
import { generateScript } from './generateScript';

const keys = Number(process.argv[2] ?? 60);
const browserPath = '/usr/bin/chromium';
const script = generateScript();

interface Figures {
  openMs: number;
  editMs: number[];
  latencyMs: number[];
  frameWaitMs: number[];
  nodes: number;
  linesDrawn: number;
  visibleRows: number;
}

// Runs in the page before typing. For each key it notes the edit's time in the input handler,
// and, from the key-down's time stamp to the end of the next painted frame, the whole latency and
// the part of it spent idle between the end of the key's handling (its microtasks included) and
// the start of that frame: the wait for the display's next frame, which no page can shorten.
const installProbes = `
  window.__bench = { edit: [], latency: [], frameWait: [] };
  let editStart = 0;
  let handled = 0;
  const noteHandled = () => queueMicrotask(() => { handled = performance.now(); });
  addEventListener('beforeinput', () => { editStart = performance.now(); }, true);
  addEventListener('beforeinput', () => { window.__bench.edit.push(performance.now() - editStart); }, false);
  addEventListener('beforeinput', noteHandled, false);
  addEventListener('keydown', noteHandled, false);
  addEventListener('keydown', (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => {
      const frameStart = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        window.__bench.latency.push(performance.now() - start);
        window.__bench.frameWait.push(Math.max(0, frameStart - handled));
      };
      channel.port2.postMessage(0);
    });
  }, true);`;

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

function print(target: string, f: Figures): void {
  const ms = (v: number) => `${v.toFixed(2)} ms`;
  console.log(`${target}: open to first painted sheet ${ms(f.openMs)}`);
  console.log(`${target}: edit (layout + pagination + drawing) median ${ms(quantile(f.editMs, 0.5))}, p95 ${ms(quantile(f.editMs, 0.95))} over ${f.editMs.length} keys`);
  const work = f.latencyMs.map((latency, i) => latency - (f.frameWaitMs[i] ?? 0));
  console.log(`${target}: key-down to next paint, caret mid-script: median ${ms(quantile(f.latencyMs, 0.5))}, p95 ${ms(quantile(f.latencyMs, 0.95))} over ${f.latencyMs.length} keys`);
  console.log(`${target}:   of which idle until the display's next frame: median ${ms(quantile(f.frameWaitMs, 0.5))}, p95 ${ms(quantile(f.frameWaitMs, 0.95))}`);
  console.log(
    `${target}:   key-down to paint less that wait (targets: median 8 ms, p95 16 ms): median ${ms(quantile(work, 0.5))}, p95 ${ms(quantile(work, 0.95))}, worst key ${ms(Math.max(...work))}`,
  );
  console.log(`${target}: ${f.nodes} DOM nodes, ${f.linesDrawn} lines drawn for ${f.visibleRows} visible rows (window: visible + 24)`);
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
    const openMs = (await page.evaluate(`window.mountEditor(${JSON.stringify(script)})`)) as number;
    const at = (await page.evaluate(`(async () => {${scrollToMiddle}})()`)) as { x: number; y: number };
    await page.mouse.click(at.x, at.y);
    await page.evaluate(installProbes);
    for (let i = 0; i < keys; i++) {
      await page.keyboard.press(i % 7 === 6 ? 'Space' : 'KeyA');
      await page.evaluate('new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))');
    }
    const counted = (await page.evaluate(`(() => {${countNodes}})()`)) as Omit<Figures, 'openMs' | 'editMs' | 'latencyMs' | 'frameWaitMs'> & {
      bench: { edit: number[]; latency: number[]; frameWait: number[] };
    };
    return { openMs, editMs: counted.bench.edit, latencyMs: counted.bench.latency, frameWaitMs: counted.bench.frameWait, ...counted };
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
    const file = join(home, 'Long Script.fountain');
    writeFileSync(file, script);
    const later = spawnSync(appBinary, [file], { env: { ...process.env, ...homeEnv(home) }, timeout: 20000 });
    if (later.status !== 0) throw new Error(`the later start ended with ${later.status}: ${later.stderr}`);
    await app.waitFor('return document.querySelectorAll("[data-page-sheet]").length > 100', { what: 'the long script', timeoutMs: 30000 });
    const openMs = await app.waitFor<number>(
      `const m = performance.getEntriesByName(${JSON.stringify(firstSheetMeasure)}, 'measure').at(-1); return m ? m.duration : 0;`,
      { what: "the editor's open measure" },
    );
    const at = await app.executeAsync<{ x: number; y: number }>(
      `const done = arguments[arguments.length - 1]; (async () => {${scrollToMiddle}})().then(done);`,
    );
    await app.actions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', x: Math.round(at.x), y: Math.round(at.y), origin: 'viewport' },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ]);
    await app.execute(installProbes);
    for (let i = 0; i < keys; i++) {
      const key = i % 7 === 6 ? ' ' : 'a';
      await app.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }]);
      // Each key waits for the frame after it, as in Chromium, so one key's paint is not queued behind the next.
      await app.executeAsync('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => setTimeout(done, 0));');
    }
    const counted = await app.execute<Omit<Figures, 'openMs' | 'editMs' | 'latencyMs' | 'frameWaitMs'> & { bench: { edit: number[]; latency: number[]; frameWait: number[] } }>(
      countNodes,
    );
    return { openMs, editMs: counted.bench.edit, latencyMs: counted.bench.latency, frameWaitMs: counted.bench.frameWait, ...counted };
  } finally {
    await app.close();
    removeHome(home);
    await stopDisplay();
  }
}

console.log(`script: ${script.split('\n').length} lines, ${(script.length / 1024).toFixed(0)} KB; ${keys} keys typed`);
if (process.env.NO_CHROMIUM) console.log('chromium: skipped');
else if (!existsSync(browserPath)) console.log(`chromium: not installed at ${browserPath}; skipped`);
else print('chromium', await inChromium());
if (process.env.NO_WEBVIEW) console.log('web view: skipped');
else if (!existsSync(new URL('../build/tessaline', import.meta.url).pathname)) console.log('web view: build/tessaline not built; skipped');
else print('web view', await inWebView());
