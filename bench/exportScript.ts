/**
 * Exporting the shared feature-length script: the PDF (layout, then bytes
 * through the PDF library) and the FDX text. Prints the median of several
 * runs and the page count; targets: PDF under 1 s, FDX under 50 ms.
 *
 *   npx tsx bench/exportScript.ts
 */
import { writeFdx } from '../frontend/src/files/fdxExport';
import { layoutPdfPages } from '../frontend/src/files/pdfLayout';
import { pdfDateText } from '../frontend/src/files/pdfLayoutGeometry';
import { writePdfBytes } from '../frontend/src/files/pdfWrite';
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
