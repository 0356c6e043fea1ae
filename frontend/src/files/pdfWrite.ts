import type { PdfLayout } from './pdfLayoutGeometry';
import { ownPdfCreator } from './pdfOwnScript';
import type { FaceFileLoader } from './pdfPackedFaces';
import { fitsStandardFonts } from './pdfWriteEncoding';
import { writeStandardPdf } from './pdfWriteStandard';

/**
 * Writes a layout as a PDF of its pages, each run at its baseline, grey or
 * black, in its face (regular, bold, oblique or both), naming this program as
 * its creator so that opening the file again reads it by the layout it was
 * written with. A layout the standard Courier faces can show is written in
 * them; any other gets the packed faces embedded, and a character none of
 * those has is printed as one visible substitute.
 */
export async function writePdfBytes(layout: PdfLayout, load?: FaceFileLoader): Promise<Uint8Array> {
  if (fitsStandardFaces(layout)) return writeStandardPdf(layout, ownPdfCreator);
  const { embeddedFaces } = await import('./pdfWriteEmbedded');
  return writeStandardPdf(layout, ownPdfCreator, (await embeddedFaces(layout, load)).fonts);
}

/**
 * The characters of the layout's printed text that the PDF cannot show in
 * any face, in order of first use: none when the standard faces show it all.
 */
export async function unprintableCharacters(layout: PdfLayout, load?: FaceFileLoader): Promise<readonly string[]> {
  if (fitsStandardFaces(layout)) return [];
  const { embeddedFaces } = await import('./pdfWriteEmbedded');
  return (await embeddedFaces(layout, load)).unprintable;
}

function fitsStandardFaces(layout: PdfLayout): boolean {
  return layout.pages.every((page) => page.runs.every((run) => fitsStandardFonts(run.text)));
}
