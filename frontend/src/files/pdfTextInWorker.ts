import type { PdfTextExtract } from './pdfExtract';
import { pdfReadingInWorker, type PdfRead, type PdfReadOptions, type PdfReadWorker } from './pdfReadChannel';

let workerReading: PdfRead | undefined;

/**
 * The text of a PDF given as bytes, read in the web view's PDF reading worker
 * (packed with the front end, started for the reading and ended after it),
 * which runs the library and the line assembly and answers the finished
 * extract. Fails when the document cannot be opened or no page can be read,
 * or when stopped.
 */
export function extractTextFromPdf(bytes: ArrayBuffer | Uint8Array, options: PdfReadOptions = {}): Promise<PdfTextExtract> {
  workerReading ??= pdfReadingInWorker(
    () => new Worker(new URL('./pdfReadWorker.ts', import.meta.url), { type: 'module', name: 'pdf reading' }) as unknown as PdfReadWorker,
  );
  return workerReading(bytes, options);
}
