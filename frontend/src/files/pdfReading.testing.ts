/** Test support for the PDF reading: small PDFs written on a letter page in Courier 12. */
import { jsPDF } from 'jspdf';
import type { PdfTextExtract } from './pdfExtract';

/** A PDF that `build` writes with jsPDF, in points on a letter page unless `options` say otherwise. */
export function letterPdf(build: (doc: jsPDF) => void, options: Record<string, unknown> = {}): Uint8Array {
  const doc = new jsPDF({ unit: 'pt', format: 'letter', ...options });
  doc.setFont('courier', 'normal');
  doc.setFontSize(12);
  build(doc);
  return new Uint8Array(doc.output('arraybuffer'));
}

/**
 * The extract with the library's document number taken out of its font names
 * ("g_d3_f2"): two readings of one file differ there alone.
 */
export const sameDocument = (extract: PdfTextExtract): PdfTextExtract => ({
  ...extract,
  ...(extract.placedPages && { placedPages: extract.placedPages.map((runs) => runs.map((run) => ({ ...run, font: run.font.replace(/^g_d\d+_/, 'g_d_') }))) }),
});
