/**
 * PDF export of the shared feature-length script with emphasis ("*", "**",
 * "***", "_") in one line in ten, beside the same script without it: the
 * median time of each (layout and bytes), the two taking turns, and the
 * ratio; target: the emphasised script within 10 % of the plain one.
 *
 *   npx tsx bench/exportEmphasis.ts
 */
import { layoutPdfPages } from '../frontend/src/files/pdfLayout';
import { pdfDateText } from '../frontend/src/files/pdfLayoutGeometry';
import { writePdfBytes } from '../frontend/src/files/pdfWrite';
import { generateScript } from './generateScript';

const plain = generateScript();
const marks = ['*', '**', '***', '_'];
let count = 0;
// Every tenth action or dialogue line gets one of its words emphasised, the marks taking turns.
const lines = plain.split('\n');
let body = 0;
const emphasised = lines
  .map((line) => {
    if (!/^[a-z].* [a-z]/i.test(line) || /^[A-Z0-9 .'-]+$/.test(line)) return line;
    if (body++ % 10 !== 0) return line;
    const mark = marks[count++ % marks.length];
    return line.replace(/ ([A-Za-z]+)/, ` ${mark}$1${mark}`);
  })
  .join('\n');

const dateText = pdfDateText(new Date());
const exportPdf = (text: string) => writePdfBytes(layoutPdfPages(text, undefined, 1, dateText, true));

await exportPdf(plain);
await exportPdf(emphasised);
const times: Record<'plain' | 'emphasised', number[]> = { plain: [], emphasised: [] };
for (let round = 0; round < 9; round++) {
  for (const [name, text] of [['plain', plain], ['emphasised', emphasised]] as const) {
    const start = performance.now();
    await exportPdf(text);
    times[name].push(performance.now() - start);
  }
}
const median = (values: number[]) => values.slice().sort((a, b) => a - b)[values.length >> 1];
const pages = layoutPdfPages(plain, undefined, 1, dateText, true).pages.length;
console.log(`script: ${pages} pages; ${count} of ${body} action and dialogue lines emphasised`);
console.log(`pdf export without emphasis: ${median(times.plain).toFixed(1)} ms`);
console.log(`pdf export with emphasis:    ${median(times.emphasised).toFixed(1)} ms`);
console.log(`ratio: ${(median(times.emphasised) / median(times.plain)).toFixed(3)} (target at most 1.10)`);
