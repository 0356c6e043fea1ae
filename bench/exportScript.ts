/**
 * Exporting the shared feature-length script: the PDF (layout, then bytes
 * through the PDF library) and the FDX text. Prints the median of several
 * runs and the page count; targets: PDF under 1 s, FDX under 50 ms; and the
 * PDF of the same script with a Polish and a Cyrillic line, which embeds the
 * packed faces. Then the PDF export beside afterwriting's (the npm Fountain-to-PDF tool, standard
 * Courier, US Letter, run in a worker process of its own) on the same text,
 * the two taking turns, and the ratio of the medians; target at most 0.5.
 *
 *   npx tsx bench/exportScript.ts
 */
import { fork } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { writeFdx } from '../frontend/src/files/fdxExport';
import { layoutPdfPages } from '../frontend/src/files/pdfLayout';
import { pdfDateText } from '../frontend/src/files/pdfLayoutGeometry';
import { writePdfBytes } from '../frontend/src/files/pdfWrite';
import type { FaceFileLoader } from '../frontend/src/files/pdfPackedFaces';
import { renderScriptPdf } from '../frontend/src/files/pdfWriteScript';
import { generateScript } from './generateScript';
import { medianTime } from './timing';

const text = generateScript();
const dateText = pdfDateText(new Date());
const layout = layoutPdfPages(text, undefined, 1, dateText, true);
// The first PDF also loads the library; time it apart from the steady runs.
const firstStart = performance.now();
const bytes = await writePdfBytes(layout);
const first = performance.now() - firstStart;

const layoutMs = await medianTime(() => layoutPdfPages(text, undefined, 1, dateText, true), 9);
const bytesMs = await medianTime(() => writePdfBytes(layout), 5);
const pdfMs = await medianTime(() => writePdfBytes(layoutPdfPages(text, undefined, 1, dateText, true)), 5);
const fdxMs = await medianTime(() => writeFdx(text), 15);

const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
console.log(`script: ${kb(new TextEncoder().encode(text).length)}, ${text.split('\n').length} lines`);
console.log(`pdf pages: ${layout.pages.length} (title page included), ${kb(bytes.length)}`);
console.log(`pdf layout: ${layoutMs.toFixed(1)} ms`);
console.log(`pdf bytes: ${bytesMs.toFixed(1)} ms (first, with the library load: ${first.toFixed(1)} ms)`);
console.log(`pdf total: ${pdfMs.toFixed(1)} ms (target < 1000 ms)`);
console.log(`fdx: ${fdxMs.toFixed(1)} ms, ${kb(new TextEncoder().encode(writeFdx(text)).length)} (target < 50 ms)`);

// The same script with a Polish and a Cyrillic line: the packed faces embedded (read here from
// the installed packages; the page fetches them from the packed front end).
const faces: FaceFileLoader = async (file) => new Uint8Array(await readFile(fileURLToPath(new URL(`../node_modules/${file.name}`, import.meta.url))));
const accented = `${text}\n\nZażółć gęślą jaźń.\n\nСъешь же ещё этих мягких булок.\n`;
const embedded = await renderScriptPdf(accented, { faces });
const embeddedMs = await medianTime(() => renderScriptPdf(accented, { faces }), 5);
console.log(`pdf total with the packed faces embedded (a Polish and a Cyrillic line added): ${embeddedMs.toFixed(1)} ms, ${kb(embedded.length)}`);

// The same text through afterwriting, turn about with this program's export.
const worker = fork(fileURLToPath(new URL('./afterwritingExport.cjs', import.meta.url)), [], { stdio: ['ignore', 'ignore', 'inherit', 'ipc'] });
const next = () => new Promise<unknown>((resolve) => worker.once('message', resolve));
await next();
const theirs = async () => {
  worker.send(text);
  return Number(await next());
};
const ours = async () => {
  const start = performance.now();
  await renderScriptPdf(text);
  return performance.now() - start;
};
const median = (samples: number[]) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
for (let i = 0; i < 2; i++) await theirs();
const oursMs: number[] = [];
const theirsMs: number[] = [];
for (let round = 0; round < 9; round++) {
  oursMs.push(await ours());
  theirsMs.push(await theirs());
}
worker.kill();
const ratio = median(oursMs) / median(theirsMs);
console.log(`pdf export, interleaved: ${median(oursMs).toFixed(1)} ms here, ${median(theirsMs).toFixed(1)} ms afterwriting, ratio ${ratio.toFixed(2)} (target <= 0.50)`);
