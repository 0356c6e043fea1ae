/**
 * Importing the shared feature-length script: as FDX through
 * `importScriptText`, and as a PDF (written by the program's own PDF export)
 * through text extraction and classification. Prints the median of several
 * runs; targets: FDX under 100 ms, PDF under 1.5 s in the real web view.
 *
 * Runs in Node: the XML parser is happy-dom's and the PDF library's legacy
 * build runs its worker in-process, so the figures only approximate the web
 * view's.
 *
 *   npx tsx bench/importScript.ts
 */
import { Window } from 'happy-dom';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { writeFdx } from '../frontend/src/files/fdxExport';
import { fdxToScriptText, type XmlParser } from '../frontend/src/files/fdxImport';
import { importScriptText } from '../frontend/src/files/importScript';
import { readPdfText, type PdfLibrary } from '../frontend/src/files/pdfReader';
import { renderScriptPdf } from '../frontend/src/files/pdfWriteScript';
import { generateScript } from './generateScript';

async function median(run: () => unknown, times: number): Promise<number> {
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const start = performance.now();
    await run();
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
const text = generateScript();
const parser = new new Window().DOMParser() as unknown as XmlParser;
const convertFdx = (fdx: string) => fdxToScriptText(fdx, parser);

const fdx = writeFdx(text);
const fdxMs = await median(() => importScriptText(fdx, undefined, { convertFdx }), 9);

const pdfBytes = await renderScriptPdf(text, { now: new Date(2026, 0, 1) });
const library = pdfjs as unknown as PdfLibrary;
const extract = await readPdfText(library, pdfBytes);
const extractMs = await median(() => readPdfText(library, pdfBytes), 3);
const classifyMs = await median(
  () => importScriptText(extract.text, extract.lineXPositions, { documentInfo: extract.info }),
  9,
);

console.log(`script: ${kb(new TextEncoder().encode(text).length)}, ${text.split('\n').length} lines`);
console.log(`fdx: ${kb(new TextEncoder().encode(fdx).length)} -> importScriptText ${fdxMs.toFixed(1)} ms (target < 100 ms)`);
console.log(`pdf: ${extract.numPages} pages, ${kb(pdfBytes.length)}, ${extract.lineXPositions.length} lines`);
console.log(`pdf extraction: ${extractMs.toFixed(1)} ms`);
console.log(`pdf classification: ${classifyMs.toFixed(1)} ms`);
console.log(`pdf total: ${(extractMs + classifyMs).toFixed(1)} ms (target < 1500 ms in the web view)`);
