import type { PdfLayout } from './pdfLayoutGeometry';
import { ownPdfCreator } from './pdfOwnScript';
import { writeStandardPdf } from './pdfWriteStandard';

/**
 * Writes a layout as a PDF of its pages in the standard Courier fonts
 * (normal and bold), each run at its baseline, grey or black, naming this
 * program as its creator so that opening the file again reads it by the
 * layout it was written with. Characters the standard fonts cannot show are
 * printed as one visible substitute each.
 */
export async function writePdfBytes(layout: PdfLayout): Promise<Uint8Array> {
  return writeStandardPdf(layout, ownPdfCreator);
}
