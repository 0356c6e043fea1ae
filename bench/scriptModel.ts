/**
 * The script model on the shared feature-length script (about 150 pages):
 * reading its stored text into a title page and elements, writing them back,
 * building the completion pool and the scene list. Prints the median of
 * several warm runs of each; target: under 15 ms each.
 *
 * It also prints the read's first run: the one read of an engine that has
 * run no model code before, as when the editor opens a script on a fresh
 * page, before anything has been optimised. The model is bundled as the
 * front end's build bundles it, and each run takes a fresh engine: a plain
 * Node process, and, where they are installed, a headless Chromium page (the
 * engine the editor was profiled in) and a JavaScriptCore context (the
 * engine of the application's web view). The median of several is printed.
 *
 *   npx tsx bench/scriptModel.ts
 */
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { chromium } from 'playwright-core';
import { javaScriptCoreAvailable, runInJavaScriptCore } from '../frontend/src/model/testing/runInJavaScriptCore';
import { buildCompletionPool } from '../frontend/src/model/completion';
import { listScenes } from '../frontend/src/model/sceneList';
import { bodyFromElements, elementsFromBody } from '../frontend/src/model/scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from '../frontend/src/model/titlePage';
import { generateScript } from './generateScript';

const firstRuns = 11;
const browserPath = '/usr/bin/chromium';
const root = fileURLToPath(new URL('..', import.meta.url));

/** The read the figures time: the title page and the body's elements of a stored text. */
function read(text: string): void {
  elementsFromBody(scriptBody(text));
  parseTitlePage(text);
}

function median(samples: number[]): number {
  const sorted = samples.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function warmMedian(run: () => void, times: number): number {
  for (let i = 0; i < 5; i++) run();
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const start = performance.now();
    run();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

/**
 * The read as a module source for a fresh engine: `firstRead(text)` answers
 * its time in milliseconds (whole ones where the engine has no finer clock).
 */
const firstReadSource = `
  import { elementsFromBody } from './frontend/src/model/scriptText';
  import { parseTitlePage, scriptBody } from './frontend/src/model/titlePage';
  const clock = globalThis.performance ? () => performance.now() : () => Date.now();
  export function firstRead(text) {
    const start = clock();
    elementsFromBody(scriptBody(text));
    parseTitlePage(text);
    return clock() - start;
  }`;

async function bundled(entry: string, platform: 'node' | 'browser'): Promise<string> {
  const result = await build({
    stdin: { contents: `${firstReadSource}\n${entry}`, resolveDir: root, loader: 'ts' },
    bundle: true,
    write: false,
    format: 'esm',
    platform,
    logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

/** The read's first run in fresh Node processes, the text on their standard input. */
async function firstRunsInNode(text: string): Promise<number[]> {
  const dir = mkdtempSync(join(tmpdir(), 'script-model-'));
  try {
    const file = join(dir, 'firstRead.mjs');
    writeFileSync(file, await bundled(`import { readFileSync } from 'node:fs';\nconsole.log(String(firstRead(readFileSync(0, 'utf8'))));`, 'node'));
    const runs: number[] = [];
    for (let i = 0; i < firstRuns; i++) {
      const child = spawnSync(process.execPath, [file], { input: text, encoding: 'utf8' });
      const ms = Number(child.stdout.trim());
      if (child.status !== 0 || !Number.isFinite(ms)) throw new Error(`first-run process failed: ${child.stderr}`);
      runs.push(ms);
    }
    return runs;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The read's first run in fresh Chromium pages. */
async function firstRunsInChromium(text: string): Promise<number[]> {
  const code = await bundled('window.firstRead = firstRead;', 'browser');
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  try {
    const runs: number[] = [];
    for (let i = 0; i < firstRuns; i++) {
      // A context of its own for each run, so that no page inherits another's compiled code.
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.setContent('<!doctype html><html><body></body></html>');
      await page.addScriptTag({ content: code, type: 'module' });
      await page.waitForFunction('window.firstRead !== undefined');
      runs.push((await page.evaluate(`window.firstRead(${JSON.stringify(text)})`)) as number);
      await context.close();
    }
    return runs;
  } finally {
    await browser.close();
  }
}

/** The read's first run in fresh JavaScriptCore contexts. */
async function firstRunsInJavaScriptCore(text: string): Promise<number[]> {
  const entry = `${firstReadSource}\nglobalThis.result = String(firstRead(${JSON.stringify(text)}));`;
  const runs: number[] = [];
  for (let i = 0; i < firstRuns; i++) runs.push(Number(await runInJavaScriptCore(entry, root)));
  return runs;
}

function firstRunLine(where: string, runs: number[]): string {
  const low = Math.min(...runs).toFixed(1);
  const high = Math.max(...runs).toFixed(1);
  return `${`read, first run in ${where}`.padEnd(58)} ${median(runs).toFixed(2).padStart(7)} ms  (median of ${runs.length}, ${low}–${high} ms)`;
}

const text = generateScript();
const page = parseTitlePage(text).page;
const body = scriptBody(text);
const elements = elementsFromBody(body);
const written = withTitlePage(bodyFromElements(elements), page);
if (written !== text) console.warn('note: the written text differs from the generated one');

const nodeFirsts = await firstRunsInNode(text);
const browserFirsts = existsSync(browserPath) ? await firstRunsInChromium(text) : undefined;
const engineFirsts = javaScriptCoreAvailable() ? await firstRunsInJavaScriptCore(text) : undefined;
const runs = 41;
const figures: [string, number][] = [
  ['read (title page and body into elements)', warmMedian(() => read(text), runs)],
  ['write (elements and title page into text)', warmMedian(() => withTitlePage(bodyFromElements(elements), page), runs)],
  ['completion pool', warmMedian(() => buildCompletionPool(body), runs)],
  ['scene list', warmMedian(() => listScenes(elements), runs)],
];

console.log(`script: ${text.length} characters, ${text.split('\n').length} lines, ${elements.length} elements, ${listScenes(elements).length} scenes`);
console.log(firstRunLine('a fresh Node process', nodeFirsts));
if (browserFirsts) console.log(firstRunLine('a fresh Chromium page', browserFirsts));
else console.log(`chromium: not installed at ${browserPath}; its first-run figure skipped`);
if (engineFirsts) console.log(firstRunLine('a fresh JavaScriptCore context', engineFirsts));
else console.log('JavaScriptCore: not available here (python3 with gi and JavaScriptCore 4.1); its first-run figure skipped');
for (const [name, ms] of figures) console.log(`${`${name}, warm median`.padEnd(58)} ${ms.toFixed(2).padStart(7)} ms  (target < 15 ms)`);
