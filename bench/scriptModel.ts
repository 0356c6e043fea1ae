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
 * engine of the application's web view). The median of several is printed,
 * beside the same first run of fountain-js (an npm dev dependency, its parse
 * with tokens) in the same engines, the two taking turns, with the ratio of
 * the medians (target: at most 0.2). Timed first runs move with the machine's
 * load by a few milliseconds; the same first run is also counted in
 * instructions under callgrind (`firstRunInstructions`), which repeats to a
 * few thousand instructions in hundreds of millions: the figure to decide
 * between two versions of the model by.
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

/** Whose read a first run times: the model's, or fountain-js's for comparison. */
type Reader = 'model' | 'fountain-js';
const readers: readonly Reader[] = ['model', 'fountain-js'];

/**
 * The read as a module source for a fresh engine: `firstRead(text)` answers
 * its time in milliseconds (whole ones where the engine has no finer clock).
 */
const firstReadSources: Record<Reader, string> = {
  model: `
  import { elementsFromBody } from './frontend/src/model/scriptText';
  import { parseTitlePage, scriptBody } from './frontend/src/model/titlePage';
  const clock = globalThis.performance ? () => performance.now() : () => Date.now();
  export function firstRead(text) {
    const start = clock();
    elementsFromBody(scriptBody(text));
    parseTitlePage(text);
    return clock() - start;
  }`,
  'fountain-js': `
  import { Fountain } from 'fountain-js';
  const clock = globalThis.performance ? () => performance.now() : () => Date.now();
  export function firstRead(text) {
    const start = clock();
    new Fountain().parse(text, true);
    return clock() - start;
  }`,
};

async function bundled(reader: Reader, entry: string, platform: 'node' | 'browser'): Promise<string> {
  const result = await build({
    stdin: { contents: `${firstReadSources[reader]}\n${entry}`, resolveDir: root, loader: 'ts' },
    bundle: true,
    write: false,
    format: 'esm',
    platform,
    logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

/** First runs of each reader, `firstRuns` of each, the readers taking turns. */
type FirstRuns = Record<Reader, number[]>;

async function inTurns(once: (reader: Reader) => Promise<number>): Promise<FirstRuns> {
  const runs: FirstRuns = { model: [], 'fountain-js': [] };
  for (let i = 0; i < firstRuns; i++) for (const reader of readers) runs[reader].push(await once(reader));
  return runs;
}

/** The read's first run in fresh Node processes, the text on their standard input. */
async function firstRunsInNode(text: string): Promise<FirstRuns> {
  const dir = mkdtempSync(join(tmpdir(), 'script-model-'));
  try {
    const files = {} as Record<Reader, string>;
    for (const reader of readers) {
      files[reader] = join(dir, `firstRead-${reader}.mjs`);
      writeFileSync(
        files[reader],
        await bundled(reader, `import { readFileSync } from 'node:fs';\nconsole.log(String(firstRead(readFileSync(0, 'utf8'))));`, 'node'),
      );
    }
    return await inTurns(async (reader) => {
      const child = spawnSync(process.execPath, [files[reader]], { input: text, encoding: 'utf8' });
      const ms = Number(child.stdout.trim());
      if (child.status !== 0 || !Number.isFinite(ms)) throw new Error(`first-run process failed: ${child.stderr}`);
      return ms;
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * The read's first run counted in instructions rather than timed: a fresh
 * Node process under callgrind, with neither the optimising tier nor helper
 * threads and with fixed seeds and addresses, so that the same code and text
 * count the same in every run whatever else the machine is doing. Each reader
 * is counted twice, once reading the text and once only loading the same
 * bundle and text; the difference is its read's. Undefined without valgrind.
 *
 * `withoutCollections` gives the young generation room for everything both
 * runs make, so that no collection runs: the read's own work, which does
 * not move when a change elsewhere shifts a collection into or out of the
 * read (a young collection here costs 2 to 3 M instructions).
 */
async function firstRunInstructions(text: string, withoutCollections = false): Promise<Record<Reader, number> | undefined> {
  if (spawnSync('valgrind', ['--version']).status !== 0) return undefined;
  const dir = mkdtempSync(join(tmpdir(), 'script-model-count-'));
  const count = (file: string) => {
    const valgrind = ['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null'];
    const roomy = withoutCollections ? ['--min-semi-space-size=64', '--max-semi-space-size=64'] : [];
    const node = [process.execPath, '--single-threaded', '--no-opt', ...roomy, '--hash-seed=1', '--random-seed=1', file];
    const child = spawnSync('setarch', ['-R', ...valgrind, ...node], { input: text, encoding: 'utf8', maxBuffer: 1 << 24 });
    const collected = /Collected : (\d+)/.exec(child.stderr);
    if (child.status !== 0 || !collected) throw new Error(`counted run failed: ${child.stderr.slice(-2000)}`);
    return Number(collected[1]);
  };
  try {
    const counts = {} as Record<Reader, number>;
    for (const reader of readers) {
      const reading = join(dir, `count-${reader}.mjs`);
      const loading = join(dir, `load-${reader}.mjs`);
      const stdin = `import { readFileSync } from 'node:fs';\nconst text = readFileSync(0, 'utf8');\n`;
      writeFileSync(reading, await bundled(reader, `${stdin}firstRead(text);`, 'node'));
      writeFileSync(loading, await bundled(reader, `${stdin}globalThis.loaded = [firstRead, text];`, 'node'));
      counts[reader] = count(reading) - count(loading);
    }
    return counts;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The read's first run in fresh Chromium pages. */
async function firstRunsInChromium(text: string): Promise<FirstRuns> {
  const code = {} as Record<Reader, string>;
  for (const reader of readers) code[reader] = await bundled(reader, 'window.firstRead = firstRead;', 'browser');
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  try {
    return await inTurns(async (reader) => {
      // A context of its own for each run, so that no page inherits another's compiled code.
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.setContent('<!doctype html><html><body></body></html>');
      await page.addScriptTag({ content: code[reader], type: 'module' });
      await page.waitForFunction('window.firstRead !== undefined');
      const ms = (await page.evaluate(`window.firstRead(${JSON.stringify(text)})`)) as number;
      await context.close();
      return ms;
    });
  } finally {
    await browser.close();
  }
}

/** The read's first run in fresh JavaScriptCore contexts. */
async function firstRunsInJavaScriptCore(text: string): Promise<FirstRuns> {
  return inTurns(async (reader) => {
    const entry = `${firstReadSources[reader]}\nglobalThis.result = String(firstRead(${JSON.stringify(text)}));`;
    return Number(await runInJavaScriptCore(entry, root));
  });
}

function firstRunLines(where: string, runs: FirstRuns): string[] {
  const line = (reader: Reader) => {
    const low = Math.min(...runs[reader]).toFixed(1);
    const high = Math.max(...runs[reader]).toFixed(1);
    const label = reader === 'model' ? `read, first run in ${where}` : `  fountain-js's parse, first run there`;
    return `${label.padEnd(58)} ${median(runs[reader]).toFixed(2).padStart(7)} ms  (median of ${runs[reader].length}, ${low}–${high} ms)`;
  };
  const ratio = median(runs.model) / median(runs['fountain-js']);
  return [line('model'), line('fountain-js'), `  ratio of the medians: ${ratio.toFixed(2)} (target at most 0.2)`];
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
const counted = await firstRunInstructions(text);
const countedOwn = counted && (await firstRunInstructions(text, true));
const runs = 41;
const figures: [string, number][] = [
  ['read (title page and body into elements)', warmMedian(() => read(text), runs)],
  ['write (elements and title page into text)', warmMedian(() => withTitlePage(bodyFromElements(elements), page), runs)],
  ['completion pool', warmMedian(() => buildCompletionPool(body), runs)],
  ['scene list', warmMedian(() => listScenes(elements), runs)],
];

console.log(`script: ${text.length} characters, ${text.split('\n').length} lines, ${elements.length} elements, ${listScenes(elements).length} scenes`);
for (const line of firstRunLines('a fresh Node process', nodeFirsts)) console.log(line);
if (browserFirsts) for (const line of firstRunLines('a fresh Chromium page', browserFirsts)) console.log(line);
else console.log(`chromium: not installed at ${browserPath}; its first-run figure skipped`);
if (engineFirsts) for (const line of firstRunLines('a fresh JavaScriptCore context', engineFirsts)) console.log(line);
else console.log('JavaScriptCore: not available here (python3 with gi and JavaScriptCore 4.1); its first-run figure skipped');
if (counted) {
  const millions = (reader: Reader) => `${(counted[reader] / 1e6).toFixed(1).padStart(7)} M instructions`;
  console.log(`${'read, first run counted in Node (callgrind, no optimiser)'.padEnd(58)} ${millions('model')}`);
  console.log(`${"  fountain-js's parse, counted the same way".padEnd(58)} ${millions('fountain-js')}`);
  console.log(`  ratio: ${(counted.model / counted['fountain-js']).toFixed(2)} (target at most 0.2)`);
  if (countedOwn) {
    const own = (reader: Reader) => `${(countedOwn[reader] / 1e6).toFixed(1).padStart(7)} M instructions`;
    console.log(`${'  the same with no collection in either run'.padEnd(58)} ${own('model')} against ${own('fountain-js').trim()}`);
  }
} else console.log('valgrind: not installed; the counted first run skipped');
for (const [name, ms] of figures) console.log(`${`${name}, warm median`.padEnd(58)} ${ms.toFixed(2).padStart(7)} ms  (target < 15 ms)`);
