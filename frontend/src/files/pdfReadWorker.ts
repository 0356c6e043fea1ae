// The PDF reading worker: the library's parsing runs here on this thread, its parsing part
// joined to its document interface by ports of our own (it starts no worker of its own), and so
// does the line assembly; the page thread gets one finished extract per file.
import * as pdfjs from 'pdfjs-dist';
import * as parsing from 'pdfjs-dist/build/pdf.worker.min.mjs';
import { libraryOnThisThread, type PdfLibraryHalves } from './pdfLibraryPort';
import { servePdfReads, type PdfReadPort } from './pdfReadChannel';
import { readPdfText } from './pdfReader';

const library = libraryOnThisThread({ api: pdfjs as unknown as PdfLibraryHalves['api'], parsing });
servePdfReads(globalThis as unknown as PdfReadPort, (bytes, options) => readPdfText(library, bytes, options));
