// The PDF reading worker: the library's parsing runs here on this thread (its own worker part
// is loaded in, so it starts no worker of its own), and so does the line assembly; the page
// thread gets one finished extract per file.
import * as pdfjs from 'pdfjs-dist';
import * as libraryWorker from 'pdfjs-dist/build/pdf.worker.min.mjs';
import { servePdfReads, type PdfReadPort } from './pdfReadChannel';
import { readPdfText, type PdfLibrary } from './pdfReader';

// The library looks here for its worker part already loaded on this thread.
(globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = libraryWorker;

const library = pdfjs as unknown as PdfLibrary;
servePdfReads(globalThis as unknown as PdfReadPort, (bytes, options) => readPdfText(library, bytes, options));
