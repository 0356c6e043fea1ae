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
 *
 *   npx tsx bench/scriptModel.ts
 */
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildCompletionPool } from '../frontend/src/model/completion';
import { listScenes } from '../frontend/src/model/sceneList';
import { bodyFromElements, elementsFromBody } from '../frontend/src/model/scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from '../frontend/src/model/titlePage';
import { generateScript } from './generateScript';

const firstRunFlag = '--first-run';
const firstRunProcesses = 11;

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
  const runs = 41;
  const figures: [string, number][] = [
    ['read (title page and body into elements)', warmMedian(() => read(text), runs)],
    ['write (elements and title page into text)', warmMedian(() => withTitlePage(bodyFromElements(elements), page), runs)],
    ['completion pool', warmMedian(() => buildCompletionPool(body), runs)],
    ['scene list', warmMedian(() => listScenes(elements), runs)],
  ];

  console.log(`script: ${text.length} characters, ${text.split('\n').length} lines, ${elements.length} elements, ${listScenes(elements).length} scenes`);
  const low = Math.min(...firsts);
  const high = Math.max(...firsts);
  console.log(
    `${'read, first run in a fresh process'.padEnd(58)} ${median(firsts).toFixed(2).padStart(7)} ms  ` +
      `(median of ${firstRunProcesses} processes, ${low.toFixed(1)}–${high.toFixed(1)} ms)`,
  );
  for (const [name, ms] of figures) console.log(`${`${name}, warm median`.padEnd(58)} ${ms.toFixed(2).padStart(7)} ms  (target < 15 ms)`);
}
