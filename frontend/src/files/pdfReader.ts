import { extractFromPages, type PdfTextExtract, type PdfTextItem } from './pdfExtract';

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

/** The opening failure explained for the user, keeping the library's error as its cause. */
function openFailure(error: unknown): Error {
  const name = error instanceof Error ? error.name : '';
  const message =
    name === 'PasswordException'
      ? 'This PDF is protected by a password and cannot be read.'
      : `This file could not be read as a PDF${error instanceof Error && error.message ? ` (${error.message})` : ''}.`;
  return new Error(message, { cause: error });
}

async function readInfo(doc: PdfDocumentHandle): Promise<unknown> {
  try {
    return (await doc.getMetadata()).info;
  } catch {
    return undefined;
  }
}

/**
 * Reads the text of a PDF with the given library: pages one after another,
 * each page's items walked once. Fails, with a message for the user, when the
 * document cannot be opened (not a PDF, damaged, or protected by a password).
 */
export async function readPdfText(library: PdfLibrary, bytes: ArrayBuffer | Uint8Array): Promise<PdfTextExtract> {
  // The library may hand the buffer over to its worker; give it a copy.
  const data = new Uint8Array(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  const task = library.getDocument({ ...documentOptions, data });
  let doc: PdfDocumentHandle;
  try {
    doc = await task.promise;
  } catch (error) {
    await task.destroy().catch(() => undefined);
    throw openFailure(error);
  }
  try {
    const pages: PdfTextItem[][] = [];
    const heights: number[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const content = await page.getTextContent();
      pages.push(content.items as PdfTextItem[]);
      const view = page.view ?? [];
      heights.push((view[3] ?? 0) - (view[1] ?? 0));
      page.cleanup();
    }
    return extractFromPages(pages, await readInfo(doc), heights);
  } finally {
    await task.destroy().catch(() => undefined);
  }
}

let browserLibrary: Promise<PdfLibrary> | undefined;

/** The library with its worker packed with the front end, loaded on first use and kept. */
function loadBrowserLibrary(): Promise<PdfLibrary> {
  browserLibrary ??= Promise.all([import('pdfjs-dist'), import('pdfjs-dist/build/pdf.worker.min.mjs?url')]).then(
    ([pdfjs, worker]) => {
      pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
      return pdfjs as unknown as PdfLibrary;
    },
  );
  browserLibrary.catch(() => {
    browserLibrary = undefined;
  });
  return browserLibrary;
}

/**
 * The text of a PDF given as bytes, read in the web view's worker. Fails when
 * the document cannot be opened.
 */
export async function extractTextFromPdf(bytes: ArrayBuffer | Uint8Array): Promise<PdfTextExtract> {
  return readPdfText(await loadBrowserLibrary(), bytes);
}
