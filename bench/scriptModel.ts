/**
 * The script model on the shared feature-length script (about 150 pages):
 * reading its stored text into a title page and elements, writing them back,
 * building the completion pool and the scene list. Prints the median of
 * several runs of each; target: under 15 ms each.
 *
 *   npx tsx bench/scriptModel.ts
 */
import { buildCompletionPool } from '../frontend/src/model/completion';
import { listScenes } from '../frontend/src/model/sceneList';
import { bodyFromElements, elementsFromBody } from '../frontend/src/model/scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from '../frontend/src/model/titlePage';
import { generateScript } from './generateScript';

function median(run: () => void, times: number): number {
  for (let i = 0; i < 5; i++) run();
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const start = performance.now();
    run();
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

const text = generateScript();
const page = parseTitlePage(text).page;
const body = scriptBody(text);
const elements = elementsFromBody(body);
const written = withTitlePage(bodyFromElements(elements), page);
if (written !== text) console.warn('note: the written text differs from the generated one');

const runs = 41;
const figures: [string, number][] = [
  ['read (title page and body into elements)', median(() => elementsFromBody(scriptBody(text)) && parseTitlePage(text), runs)],
  ['write (elements and title page into text)', median(() => withTitlePage(bodyFromElements(elements), page), runs)],
  ['completion pool', median(() => buildCompletionPool(body), runs)],
  ['scene list', median(() => listScenes(elements), runs)],
];

console.log(`script: ${text.length} characters, ${text.split('\n').length} lines, ${elements.length} elements, ${listScenes(elements).length} scenes`);
for (const [name, ms] of figures) console.log(`${name.padEnd(44)} ${ms.toFixed(2).padStart(7)} ms  (target < 15 ms)`);
