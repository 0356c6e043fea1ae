import { extractFromPages, PdfReadCancelledError, type PdfTextExtract, type PdfTextItem } from './pdfExtract';
import type { PdfReadOptions } from './pdfReadChannel';

export { PdfReadCancelledError, type PdfReadOptions };

/** The part of the PDF reading library that the extraction uses. */
export interface PdfLibrary {
  getDocument(source: Record<string, unknown>): { promise: Promise<PdfDocumentHandle>; destroy(): Promise<void> };
}

interface PdfDocumentHandle {
  readonly numPages: number;
  getPage(pageNumber: number): Promise<{ view?: readonly number[]; getTextContent(): Promise<{ items: readonly unknown[] }>; cleanup(): unknown }>;
  getMetadata(): Promise<{ info?: unknown }>;
}

/**
 * Opening options: scripts are never evaluated, and nothing is fetched: no
 * fonts, character maps or ranges. Text extraction needs none of them.
 */
const documentOptions = {
  isEvalSupported: false,
  disableFontFace: true,
  useSystemFonts: false,
  useWorkerFetch: false,
  disableRange: true,
  disableStream: true,
  disableAutoFetch: true,
  enableXfa: false,
  verbosity: 0,
} as const;


/**
 * The opening failure in the program's own words (the library's message,
 * which means nothing to a writer, stays as the cause).
 */
function openFailure(error: unknown): Error {
  const name = error instanceof Error ? error.name : '';
  const message =
    name === 'PasswordException'
      ? 'This PDF is protected by a password and cannot be read.'
      : 'This file could not be read as a PDF: it is damaged, or it is not a PDF.';
  return new Error(message, { cause: error });
}

async function readInfo(doc: PdfDocumentHandle): Promise<unknown> {
  try {
    return (await doc.getMetadata()).info;
  } catch {
    return undefined;
  }
}

/** The promise, or the cancellation once `signal` aborts, whichever comes first. */
function unlessCancelled<T>(promise: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return promise;
  if (signal.aborted) return Promise.reject(new PdfReadCancelledError());
  return new Promise<T>((resolve, reject) => {
    const stop = () => reject(new PdfReadCancelledError());
    signal.addEventListener('abort', stop, { once: true });
    promise.then(resolve, reject).finally(() => signal.removeEventListener('abort', stop));
  });
}

/** Pages asked of the library ahead of the one being taken in. */
const pagesAhead = 4;

/** A page's text items and height; none when the page cannot be read. */
async function pageText(doc: PdfDocumentHandle, n: number): Promise<{ items: PdfTextItem[]; height: number } | undefined> {
  try {
    const page = await doc.getPage(n);
    const content = await page.getTextContent();
    const view = page.view ?? [];
    page.cleanup();
    return { items: content.items as PdfTextItem[], height: (view[3] ?? 0) - (view[1] ?? 0) };
  } catch {
    return undefined;
  }
}

/**
 * Reads the text of a PDF with the given library: pages one after another,
 * each page's items walked once. A page that cannot be read is left out (as
 * a blank page) and named in `skippedPages`. Fails, with a message for the
 * user, when the document cannot be opened (not a PDF, damaged, or protected
 * by a password) or no page can be read; with `PdfReadCancelledError` when
 * the signal stops it.
 */
export async function readPdfText(
  library: PdfLibrary,
  bytes: ArrayBuffer | Uint8Array,
  options: PdfReadOptions = {},
): Promise<PdfTextExtract> {
  const { signal } = options;
  // The library may hand the buffer over to its worker; give it a copy.
  const data = new Uint8Array(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  const task = library.getDocument({ ...documentOptions, data });
  let doc: PdfDocumentHandle;
  try {
    doc = await unlessCancelled(task.promise, signal);
  } catch (error) {
    await task.destroy().catch(() => undefined);
    throw error instanceof PdfReadCancelledError ? error : openFailure(error);
  }
  try {
    const pages: PdfTextItem[][] = [];
    const heights: number[] = [];
    const skippedPages: number[] = [];
    // A few pages are asked for ahead of the one being taken in, so the worker reads the next
    // pages while this thread receives the last one; they are taken in page order all the same.
    const ahead: Promise<{ items: PdfTextItem[]; height: number } | undefined>[] = [];
    const ask = (n: number) => {
      if (n <= doc.numPages) ahead.push(pageText(doc, n));
    };
    for (let n = 1; n <= Math.min(doc.numPages, pagesAhead); n++) ask(n);
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await unlessCancelled(ahead[n - 1], signal);
      ask(n + pagesAhead);
      if (page) {
        pages.push(page.items);
        heights.push(page.height);
      } else {
        pages.push([]);
        heights.push(0);
        skippedPages.push(n);
      }
    }
    if (doc.numPages > 0 && skippedPages.length === doc.numPages) {
      throw new Error('No page of this PDF could be read: the file is damaged.');
    }
    const extract = extractFromPages(pages, await unlessCancelled(readInfo(doc), signal), heights);
    return skippedPages.length > 0 ? { ...extract, skippedPages } : extract;
  } finally {
    await task.destroy().catch(() => undefined);
  }
}
