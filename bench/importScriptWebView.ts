/**
 * The import in the program's own web view: the real program is started with
 * the feature-length script named on its command line, once as a PDF and once
 * as an FDX, a fresh profile each launch, and driven through WebDriver until
 * the writing surface shows the script. The import's own measures (left in the
 * page by `openScriptFile`) are then read out of the page, with the time from
 * the launch to the text shown. Runs under Xvfb (started by the WebDriver
 * client when no display is set). Used by bench/importScript.ts.
 */
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { importMeasureNames, type ImportMeasureName } from '../frontend/src/files/importMeasures';
import { frontEndMounted, launchApp, makeHome, removeHome, stopDisplay, type App } from '../tests/e2e/webdriver.mjs';

/** One launch: the page's measures, and where the time between launch and text went. */
interface OpenFigures {
  /** Each import measure's duration, by name. */
  readonly measures: Partial<Record<ImportMeasureName, number>>;
  /** From the page's start to the start of the import's first measure. */
  readonly pageToImportMs: number;
  /** From the page's start to the moment the surface was seen showing the script. */
  readonly pageToShownMs: number;
  /** From the launch (before the driver starts the program) to the text shown. */
  readonly launchToShownMs: number;
}

// Answers what the page holds once every sheet is laid out and the first scene
// is on the surface; null before.
const shownScript = (minSheets: number, phrase: string) => `
  if (document.querySelectorAll('[data-page-sheet]').length < ${minSheets}) return null;
  const lines = [...document.querySelectorAll('[data-line-kind]')].map((l) => l.textContent);
  if (!lines.some((l) => l.includes(${JSON.stringify(phrase)}))) return null;
  const shown = performance.now();
  const measures = performance.getEntriesByType('measure')
    .filter((m) => m.name.startsWith('import: '))
    .map((m) => ({ name: m.name, startTime: m.startTime, duration: m.duration }));
  return { shown, measures };`;

// What the page shows instead, for the report when the script never comes.
const pageState = `
  const boxes = [...document.querySelectorAll('[role=alert], [role=dialog], [role=alertdialog]')].map((e) => e.textContent.trim());
  return JSON.stringify({ url: location.href, sheets: document.querySelectorAll('[data-page-sheet]').length, boxes,
    body: document.body.innerText.slice(0, 1000) });`;

// The client keeps the driver's output; its type declarations do not name it.
const driverLog = (app: App) => (app as unknown as { log(): string }).log();

async function waitShown(app: App, minSheets: number, phrase: string) {
  try {
    return await app.waitFor<{ shown: number; measures: { name: string; startTime: number; duration: number }[] }>(
      shownScript(minSheets, phrase),
      { timeoutMs: 60000, intervalMs: 20, what: 'the script on the writing surface' },
    );
  } catch (e) {
    const state = await app.execute<string>(pageState).catch((inner) => `(the page did not answer: ${inner})`);
    throw new Error(`${(e as Error).message}\npage: ${state}\ndriver log: ${driverLog(app).slice(-3000)}`);
  }
}

async function openOnce(path: string, minSheets: number, phrase: string): Promise<OpenFigures> {
  const home = makeHome();
  const launched = Date.now();
  const app = await launchApp({ home, args: [path] });
  try {
    const { shown, measures } = await waitShown(app, minSheets, phrase);
    const launchToShownMs = Date.now() - launched;
    const byName: Partial<Record<ImportMeasureName, number>> = {};
    for (const m of measures) byName[m.name as ImportMeasureName] = m.duration;
    const importStart = Math.min(...measures.map((m) => m.startTime));
    return { measures: byName, pageToImportMs: importStart, pageToShownMs: shown, launchToShownMs };
  } finally {
    await app.close();
    removeHome(home);
  }
}

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Median and the single runs of one figure, or a note that the page never recorded it. */
function figure(runs: readonly OpenFigures[], pick: (run: OpenFigures) => number | undefined): string {
  const values = runs.map(pick);
  if (values.some((v) => v === undefined || Number.isNaN(v))) return 'not recorded';
  const numbers = values as number[];
  return `${median(numbers).toFixed(0)} ms (runs: ${numbers.map((v) => v.toFixed(0)).join(', ')})`;
}

const sumOf = (run: OpenFigures, names: readonly ImportMeasureName[]) =>
  names.every((n) => run.measures[n] !== undefined) ? names.reduce((s, n) => s + run.measures[n]!, 0) : undefined;

function printRound(
  label: string,
  runs: readonly OpenFigures[],
  importSteps: readonly ImportMeasureName[],
  target: string,
  within: readonly ImportMeasureName[] = [],
): void {
  console.log(`  ${label}:`);
  for (const name of [importMeasureNames.fileRead, ...importSteps]) {
    console.log(`    ${name}: ${figure(runs, (r) => r.measures[name])}`);
  }
  for (const name of within) console.log(`      within it, ${name}: ${figure(runs, (r) => r.measures[name])}`);
  console.log(`    import without the file read: ${figure(runs, (r) => sumOf(r, importSteps))} (${target})`);
  console.log(`    page start -> import start: ${figure(runs, (r) => r.pageToImportMs)}`);
  console.log(`    page start -> text shown: ${figure(runs, (r) => r.pageToShownMs)}`);
  console.log(`    launch -> text shown: ${figure(runs, (r) => r.launchToShownMs)}`);
}

/**
 * Opens `pdf` and `fdx` (the same script, `pdfPages` pages, whose first scene
 * heading is `phrase`) `runs` times each in the real program and prints the
 * medians; answers the median of the PDF's text extraction. The caller checks
 * that the program is built.
 */
export async function printWebViewRound(
  files: { pdf: Uint8Array; fdx: string; pdfPages: number; phrase: string },
  runs = 3,
): Promise<{ pdfExtractionMs: number | undefined }> {
  const folder = mkdtempSync(join(tmpdir(), 'tessaline-import-bench-'));
  try {
    const pdfPath = join(folder, 'feature.pdf');
    const fdxPath = join(folder, 'feature.fdx');
    writeFileSync(pdfPath, files.pdf);
    writeFileSync(fdxPath, files.fdx);
    // The program's pagination need not match the export's to the page; most sheets will do.
    const minSheets = Math.floor(files.pdfPages * 0.8);
    const series = async (path: string) => {
      const done: OpenFigures[] = [];
      for (let i = 0; i < runs; i++) done.push(await openOnce(path, minSheets, files.phrase));
      return done;
    };
    await openOnce(pdfPath, minSheets, files.phrase); // warms the system's file cache; not counted
    // The launches share the machine with whatever else runs; its load says how far to trust them.
    console.log(`web view (the program, ${runs} launches each, fresh profile; machine load ${loadavg()[0].toFixed(1)}):`);
    const pdfRuns = await series(pdfPath);
    printRound('pdf', pdfRuns, [importMeasureNames.pdfExtraction, importMeasureNames.pdfClassification], 'target < 1500 ms', [
      importMeasureNames.pdfWorkerStart,
      importMeasureNames.pdfReading,
      importMeasureNames.pdfAnswer,
    ]);
    const fdxRuns = await series(fdxPath);
    printRound('fdx', fdxRuns, [importMeasureNames.text], 'target < 100 ms');
    const extraction = pdfRuns.map((run) => run.measures[importMeasureNames.pdfExtraction]);
    return { pdfExtractionMs: extraction.every((v) => v !== undefined) ? median(extraction as number[]) : undefined };
  } finally {
    await stopDisplay();
    rmSync(folder, { recursive: true, force: true });
  }
}

/** One first extraction through the reading worker: its whole time and its steps, in ms. */
export interface FirstExtraction {
  readonly totalMs: number;
  /** The worker's start until its code ran, the reading in it, the extract's way back. */
  readonly workerStartMs: number;
  readonly readingMs: number;
  readonly answerMs: number;
}

// Runs in the program's page: loads the packed extraction chunk, then times its first extraction.
const idleExtraction = `
  const [bytes, chunk] = arguments;
  const done = arguments[arguments.length - 1];
  import(chunk).then(async (reading) => {
    const data = new Uint8Array(bytes);
    const start = performance.now();
    await reading.extractTextFromPdf(data);
    const totalMs = performance.now() - start;
    const step = (name) => performance.getEntriesByName(name, 'measure')[0]?.duration;
    done({ totalMs, workerStartMs: step(${JSON.stringify(importMeasureNames.pdfWorkerStart)}),
      readingMs: step(${JSON.stringify(importMeasureNames.pdfReading)}), answerMs: step(${JSON.stringify(importMeasureNames.pdfAnswer)}) });
  }, (error) => done({ error: String(error) }));`;

/**
 * The first extraction of `pdf` in a program window that opened nothing and
 * rests, as a page of another engine is measured: the packed reading worker
 * started with it. `dist` is the front end the program was built with.
 */
export async function webViewFirstExtraction(pdf: Uint8Array, dist: string): Promise<FirstExtraction> {
  const chunk = readdirSync(join(dist, 'assets')).find((f) => /^pdfTextInWorker-.*\.js$/.test(f));
  if (!chunk) throw new Error(`no extraction chunk in ${dist}/assets`);
  const home = makeHome();
  const app = await launchApp({ home });
  try {
    await app.waitFor(frontEndMounted, { timeoutMs: 60000, what: 'the front end' });
    // The start's own work ends before the reading begins.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const answer = await app.executeAsync<FirstExtraction & { error?: string }>(idleExtraction, Array.from(pdf), `/assets/${chunk}`);
    if (answer.error) throw new Error(`the extraction in the program failed: ${answer.error}`);
    return answer;
  } finally {
    await app.close();
    removeHome(home);
  }
}
