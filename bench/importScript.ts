/**
 * Importing the shared feature-length script: as FDX through
 * `importScriptText`, and as a PDF (written by the program's own PDF export)
 * through text extraction and classification. Prints the median of several
 * runs; targets: FDX under 100 ms, PDF under 1.5 s in the web view, and the
 * web view's extraction at most 1.5x Chromium's, printed as a ratio.
 *
 * Two rounds: in Node (happy-dom's XML parser, the PDF library's legacy
 * build with its worker in-process), and, when Debian's Chromium is
 * installed, in a headless browser page with the browser's own XML parser
 * and the program's own PDF reading worker (the library and the line
 * assembly) running as a real worker, as in the web view. When the
 * program is built, its own web view takes turns with Chromium's fresh
 * pages: a resting window that opened nothing reads the same PDF through the
 * packed extraction, cold as Chromium's page is, and the two first
 * extractions (with their steps: the worker's start, the reading in it, the
 * answer back) are set side by side. A last round opens the script in the
 * program from its command line (bench/importScriptWebView.ts), where the
 * reading worker starts while the page does.
 *
 *   npx tsx bench/importScript.ts
 */
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { build } from 'esbuild';
import { Window } from 'happy-dom';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { chromium } from 'playwright-core';
import { writeFdx } from '../frontend/src/files/fdxExport';
import { fdxToScriptText, type XmlParser } from '../frontend/src/files/fdxImport';
import { importScriptText } from '../frontend/src/files/importScript';
import { readPdfText, type PdfLibrary } from '../frontend/src/files/pdfReader';
import { renderScriptPdf } from '../frontend/src/files/pdfWriteScript';
import { appBinary } from '../tests/e2e/webdriver.mjs';
import { generateScript } from './generateScript';
import { printWebViewRound, webViewFirstExtraction, type FirstExtraction } from './importScriptWebView';
import { medianTime } from './timing';

const browserPath = '/usr/bin/chromium';

interface Figures {
  fdxMs: number;
  /** The first extraction in the page or process: the library and its worker start with it. */
  firstExtractMs: number;
  /** Each fresh page's first extraction, when there were several (their median is `firstExtractMs`). */
  firstExtractRuns?: number[];
  /** The steps of a fresh page's first extraction through the reading worker. */
  firstSteps?: Omit<FirstExtraction, 'totalMs'>;
  /** Each fresh page's steps, in the order of `firstExtractRuns`. */
  firstStepRuns?: Omit<FirstExtraction, 'totalMs'>[];
  extractMs: number;
  classifyMs: number;
}

const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
const ms = (n: number) => `${n.toFixed(1)} ms`;

function print(where: string, figures: Figures): void {
  console.log(`${where}:`);
  console.log(`  fdx import: ${ms(figures.fdxMs)} (target < 100 ms)`);
  const runs = figures.firstExtractRuns ? ` (fresh pages: ${figures.firstExtractRuns.map((r) => r.toFixed(0)).join(', ')})` : '';
  console.log(`  pdf extraction: first ${ms(figures.firstExtractMs)}${runs}, then ${ms(figures.extractMs)}; classification: ${ms(figures.classifyMs)}`);
  console.log(`  pdf total: ${ms(figures.extractMs + figures.classifyMs)} (target < 1500 ms)`);
}

async function inNode(fdx: string, pdf: Uint8Array): Promise<Figures> {
  const parser = new new Window().DOMParser() as unknown as XmlParser;
  const convertFdx = (text: string) => fdxToScriptText(text, parser);
  const library = pdfjs as unknown as PdfLibrary;
  const first = performance.now();
  const extract = await readPdfText(library, pdf);
  const firstExtractMs = performance.now() - first;
  return {
    firstExtractMs,
    fdxMs: await medianTime(() => importScriptText(fdx, undefined, { convertFdx }), 9),
    extractMs: await medianTime(() => readPdfText(library, pdf), 3),
    classifyMs: await medianTime(() => importScriptText(extract.text, extract.lineXPositions, { documentInfo: extract.info }), 9),
  };
}

// Runs in the page; kept as text so that nothing of this file's own build
// (helpers the bench runner adds) leaks into the page.
const pageMeasure = `async ({ fdx, worker, pdf }) => {
  const { importScriptText, pdfReadingInWorker } = window.importBench;
  const workerUrl = URL.createObjectURL(new Blob([worker], { type: 'text/javascript' }));
  let steps;
  const readPdfText = pdfReadingInWorker(() => new Worker(workerUrl, { name: 'pdf reading' }), (t) => {
    steps ??= { workerStartMs: t.workerReady - t.workerStarted, readingMs: t.answered - t.bytesTaken, answerMs: t.answerTaken - t.answered };
  });
  const medianTime = async (run, times) => {
    const samples = [];
    for (let i = 0; i < times; i++) {
      const start = performance.now();
      await run();
      samples.push(performance.now() - start);
    }
    samples.sort((a, b) => a - b);
    return samples[Math.floor(times / 2)];
  };
  const bytes = new Uint8Array(pdf);
  const first = performance.now();
  const extract = await readPdfText(bytes);
  const firstExtractMs = performance.now() - first;
  return {
    firstExtractMs,
    firstSteps: steps,
    fdxMs: await medianTime(() => importScriptText(fdx), 9),
    extractMs: await medianTime(() => readPdfText(bytes), 3),
    classifyMs: await medianTime(() => importScriptText(extract.text, extract.lineXPositions, { documentInfo: extract.info }), 9),
  };
}`;

/**
 * The round in headless Chromium: three fresh pages, each measured whole;
 * `between` runs after each, so that another engine's runs take turns with
 * these under the same load.
 */
async function inBrowser(fdx: string, pdf: Uint8Array, between: () => Promise<void> = async () => {}): Promise<Figures> {
  const root = new URL('..', import.meta.url).pathname;
  const bundle = await build({
    stdin: {
      contents: `import { importScriptText } from './frontend/src/files/importScript';
        import { pdfReadingInWorker } from './frontend/src/files/pdfReadChannel';
        window.importBench = { importScriptText, pdfReadingInWorker };`,
      resolveDir: root,
      loader: 'ts',
    },
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'browser',
    logLevel: 'error',
  });
  // The program's own PDF reading worker (the library and the line assembly), minified with
  // names kept and as one plain script, started as a classic worker, as the front end's build
  // packs it and the program starts it.
  const workerBundle = await build({
    entryPoints: [new URL('../frontend/src/files/pdfReadWorker.ts', import.meta.url).pathname],
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    minify: true,
    keepNames: true,
    logLevel: 'error',
  });
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  const args = JSON.stringify({ fdx, worker: workerBundle.outputFiles[0].text, pdf: Array.from(pdf) });
  // Each page's first extraction starts the worker and the library afresh, as a launch of the
  // program does; it is taken in three fresh pages, beside the web view's three launches.
  const inFreshPage = async () => {
    const page = await browser.newPage();
    try {
      // The page is given an origin of its own, answered here (nothing goes to the network), as
      // the program's page has one.
      await page.route('**/*', (route) =>
        new URL(route.request().url()).pathname === '/'
          ? route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><html><body></body></html>' })
          : route.abort(),
      );
      await page.goto('http://import-bench.localhost/');
      await page.addScriptTag({ content: bundle.outputFiles[0].text, type: 'module' });
      await page.waitForFunction('window.importBench !== undefined');
      return (await page.evaluate(`(${pageMeasure})(${args})`)) as Figures;
    } finally {
      await page.close();
    }
  };
  try {
    const pages: Figures[] = [];
    for (let i = 0; i < 3; i++) {
      pages.push(await inFreshPage());
      await between();
    }
    const firsts = pages.map((p) => p.firstExtractMs);
    const firstStepRuns = pages.flatMap((p) => (p.firstSteps ? [p.firstSteps] : []));
    return { ...pages[pages.length - 1], firstExtractMs: [...firsts].sort((a, b) => a - b)[1], firstExtractRuns: firsts, firstStepRuns };
  } finally {
    await browser.close();
  }
}

const text = generateScript();
const fdx = writeFdx(text);
const pdf = await renderScriptPdf(text, { now: new Date(2026, 0, 1) });
const pdfPages = (await readPdfText(pdfjs as unknown as PdfLibrary, pdf)).numPages;

console.log(`script: ${kb(new TextEncoder().encode(text).length)}, ${text.split('\n').length} lines`);
console.log(`fdx: ${kb(new TextEncoder().encode(fdx).length)}; pdf: ${pdfPages} pages, ${kb(pdf.length)}`);
print('node', await inNode(fdx, pdf));
// The web view's first extraction in a resting window takes turns with Chromium's fresh pages.
const dist = process.env.FRONTEND_DIST ?? new URL('../build/frontend/dist', import.meta.url).pathname;
const idleRuns: FirstExtraction[] = [];
const webViewTurn = existsSync(appBinary) && existsSync(dist) ? async () => void idleRuns.push(await webViewFirstExtraction(pdf, dist)) : undefined;
const inChromium = existsSync(browserPath) ? await inBrowser(fdx, pdf, webViewTurn) : undefined;
if (inChromium) print('chromium', inChromium);
else console.log(`chromium: not installed at ${browserPath}; browser figures skipped`);
const medianOf = (values: readonly number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];
const stepsOf = (runs: readonly Omit<FirstExtraction, 'totalMs'>[]) =>
  runs.length === 0
    ? 'steps not recorded'
    : `worker start ${ms(medianOf(runs.map((r) => r.workerStartMs)))}, reading in it ${ms(medianOf(runs.map((r) => r.readingMs)))}, answer back ${ms(medianOf(runs.map((r) => r.answerMs)))}`;
if (inChromium && idleRuns.length > 0) {
  const webView = medianOf(idleRuns.map((r) => r.totalMs));
  console.log(`first extraction through the reading worker in a resting page, taking turns (load ${loadavg()[0].toFixed(1)}):`);
  console.log(`  web view: ${ms(webView)} (runs: ${idleRuns.map((r) => r.totalMs.toFixed(0)).join(', ')}; ${stepsOf(idleRuns)})`);
  console.log(`  chromium: ${ms(inChromium.firstExtractMs)} (runs: ${inChromium.firstExtractRuns?.map((r) => r.toFixed(0)).join(', ')}; ${stepsOf(inChromium.firstStepRuns ?? [])})`);
  console.log(`  web view beside chromium: ${(webView / inChromium.firstExtractMs).toFixed(2)}x (target at most 1.5x)`);
}
// The first scene heading stands on the surface's first page once the script is in.
const phrase = text.split('\n').find((line) => /^(INT|EXT)\. /.test(line)) ?? '';
if (existsSync(appBinary)) {
  const { pdfExtractionMs } = await printWebViewRound({ pdf, fdx, pdfPages, phrase });
  if (inChromium && pdfExtractionMs !== undefined) {
    // The launch's extraction shares the page with the program's start; Chromium's page rests.
    const ratio = pdfExtractionMs / inChromium.firstExtractMs;
    console.log(
      `pdf extraction at launch beside chromium's resting page: ${ms(pdfExtractionMs)} / ${ms(inChromium.firstExtractMs)} = ${ratio.toFixed(2)}x`,
    );
  }
} else console.log(`web view: ${appBinary} is missing (build it with cmake --build build); web view figures skipped`);
