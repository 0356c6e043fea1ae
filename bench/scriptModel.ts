/**
 * The script model on the shared feature-length script (about 150 pages):
 * reading its stored text into a title page and elements, writing them back,
 * building the completion pool and the scene list. Prints the median of
 * several warm runs of each; target: under 15 ms each.
 *
 * It also prints the read's first run: the one read of a process that has
 * run no model code before, as when the editor opens a script on a fresh
 * page, before the engine has optimised anything. Each such run takes a
 * fresh process (this file started again with `--first-run`, reading the
 * script text from its standard input); the median of several is printed.
 * When Debian's Chromium is installed, the same first run is taken in fresh
 * headless Chromium pages too, the engine the editor was profiled in, and
 * in fresh JavaScriptCore contexts (the engine of the application's web
 * view) where the system's bindings for it are installed.
 *
 *   npx tsx bench/scriptModel.ts
 */
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { chromium } from 'playwright-core';
import { javaScriptCoreAvailable, runInJavaScriptCore } from '../frontend/src/model/testing/runInJavaScriptCore';
import { buildCompletionPool } from '../frontend/src/model/completion';
import { listScenes } from '../frontend/src/model/sceneList';
import { bodyFromElements, elementsFromBody } from '../frontend/src/model/scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from '../frontend/src/model/titlePage';
import { generateScript } from './generateScript';

const firstRunFlag = '--first-run';
const firstRunProcesses = 11;
const browserPath = '/usr/bin/chromium';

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

/** The read's first run in each of several fresh processes, in milliseconds. */
function firstRuns(text: string): number[] {
  const self = fileURLToPath(import.meta.url);
  const runs: number[] = [];
  for (let i = 0; i < firstRunProcesses; i++) {
    const child = spawnSync(process.execPath, [...process.execArgv, self, firstRunFlag], { input: text, encoding: 'utf8' });
    const ms = Number(child.stdout.trim());
    if (child.status !== 0 || !Number.isFinite(ms)) throw new Error(`first-run process failed: ${child.stderr}`);
    runs.push(ms);
  }
  return runs;
}

/** The read's first run in each of several fresh Chromium pages, in milliseconds. */
async function firstRunsInChromium(text: string): Promise<number[]> {
  const bundle = await build({
    stdin: {
      contents: `import { elementsFromBody } from './frontend/src/model/scriptText';
        import { parseTitlePage, scriptBody } from './frontend/src/model/titlePage';
        window.firstRead = (text) => {
          const start = performance.now();
          elementsFromBody(scriptBody(text));
          parseTitlePage(text);
          return performance.now() - start;
        };`,
      resolveDir: fileURLToPath(new URL('..', import.meta.url)),
      loader: 'ts',
    },
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'browser',
    logLevel: 'error',
  });
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  try {
    const runs: number[] = [];
    for (let i = 0; i < firstRunProcesses; i++) {
      // A context of its own for each run, so that no page inherits another's compiled code.
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.setContent('<!doctype html><html><body></body></html>');
      await page.addScriptTag({ content: bundle.outputFiles[0].text, type: 'module' });
      await page.waitForFunction('window.firstRead !== undefined');
      runs.push((await page.evaluate(`window.firstRead(${JSON.stringify(text)})`)) as number);
      await context.close();
    }
    return runs;
  } finally {
    await browser.close();
  }
}

/** The read's first run in each of several fresh JavaScriptCore contexts, in milliseconds (whole ones where the engine has no finer clock). */
async function firstRunsInJavaScriptCore(text: string): Promise<number[]> {
  const entry = `
    import { elementsFromBody } from './frontend/src/model/scriptText';
    import { parseTitlePage, scriptBody } from './frontend/src/model/titlePage';
    const clock = globalThis.performance ? () => performance.now() : () => Date.now();
    const text = ${JSON.stringify(text)};
    const start = clock();
    elementsFromBody(scriptBody(text));
    parseTitlePage(text);
    globalThis.result = String(clock() - start);`;
  const root = fileURLToPath(new URL('..', import.meta.url));
  const runs: number[] = [];
  for (let i = 0; i < firstRunProcesses; i++) runs.push(Number(await runInJavaScriptCore(entry, root)));
  return runs;
}

function firstRunLine(where: string, runs: number[]): string {
  const low = Math.min(...runs).toFixed(1);
  const high = Math.max(...runs).toFixed(1);
  return `${`read, first run in ${where}`.padEnd(58)} ${median(runs).toFixed(2).padStart(7)} ms  (median of ${runs.length}, ${low}–${high} ms)`;
}

if (process.argv.includes(firstRunFlag)) {
  // Nothing of the model has run in this process yet: the script comes in as text.
  const text = readFileSync(0, 'utf8');
  const start = performance.now();
  read(text);
  console.log(String(performance.now() - start));
} else {
  const text = generateScript();
  const page = parseTitlePage(text).page;
  const body = scriptBody(text);
  const elements = elementsFromBody(body);
  const written = withTitlePage(bodyFromElements(elements), page);
  if (written !== text) console.warn('note: the written text differs from the generated one');

  const firsts = firstRuns(text);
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
  console.log(firstRunLine('a fresh process', firsts));
  if (browserFirsts) console.log(firstRunLine('a fresh Chromium page', browserFirsts));
  else console.log(`chromium: not installed at ${browserPath}; its first-run figure skipped`);
  if (engineFirsts) console.log(firstRunLine('a fresh JavaScriptCore context', engineFirsts));
  else console.log('JavaScriptCore: not available here (python3 with gi and JavaScriptCore 4.1); its first-run figure skipped');
  for (const [name, ms] of figures) console.log(`${`${name}, warm median`.padEnd(58)} ${ms.toFixed(2).padStart(7)} ms  (target < 15 ms)`);
}
