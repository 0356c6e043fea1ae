import { importMeasureNames, measureBetween } from './importMeasures';
import type { PdfTextExtract } from './pdfExtract';
import { pdfReadingInWorker, type PdfReading, type PdfReadOptions, type PdfReadTimes, type PdfReadWorker } from './pdfReadChannel';

/** The reading's steps, left as the page's import measures. */
function measureSteps(times: PdfReadTimes): void {
  measureBetween(importMeasureNames.pdfWorkerStart, times.workerStarted, times.workerReady);
  measureBetween(importMeasureNames.pdfReading, times.bytesTaken, times.answered);
  measureBetween(importMeasureNames.pdfAnswer, times.answered, times.answerTaken);
}

let workerReading: PdfReading | undefined;

const reading = (): PdfReading =>
  (workerReading ??= pdfReadingInWorker(
    // A classic worker: the build packs it as one plain script, which the web view starts in about
    // half the time it takes to start the same code as a module.
    () => new Worker(new URL('./pdfReadWorker.ts', import.meta.url), { name: 'pdf reading' }) as unknown as PdfReadWorker,
    measureSteps,
  ));

/**
 * The text of a PDF given as bytes, read in the web view's PDF reading worker
 * (packed with the front end, started for the reading and ended after it),
 * which runs the library and the line assembly and answers the finished
 * extract. Fails when the document cannot be opened or no page can be read,
 * or when stopped.
 */
export function extractTextFromPdf(bytes: ArrayBuffer | Uint8Array, options: PdfReadOptions = {}): Promise<PdfTextExtract> {
  return reading()(bytes, options);
}

/** Starts the reading worker, and the library's loading there, while a PDF's bytes are still on their way. */
export function preparePdfReading(): void {
  reading().prepare();
}
