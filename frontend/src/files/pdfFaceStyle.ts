import type { PdfRun } from './pdfLayoutGeometry';

/**
 * The four faces a printed run can be set in. Each maps to one of the
 * standard Courier faces, or, where the text needs characters those cannot
 * show, to one of the packed faces embedded in the document.
 */
export type PdfFaceStyle = 'regular' | 'bold' | 'oblique' | 'boldOblique';

/** Every face, in the order the document lists its fonts. */
export const pdfFaceStyles: readonly PdfFaceStyle[] = ['regular', 'bold', 'oblique', 'boldOblique'];

/** The face of a run: bold, oblique, both or neither. */
export function faceStyleOf(run: Pick<PdfRun, 'bold' | 'oblique'>): PdfFaceStyle {
  if (run.oblique) return run.bold ? 'boldOblique' : 'oblique';
  return run.bold ? 'bold' : 'regular';
}

/** The standard PDF font of each face, which every PDF reader has without embedding. */
export const standardFontNames: Readonly<Record<PdfFaceStyle, string>> = {
  regular: 'Courier',
  bold: 'Courier-Bold',
  oblique: 'Courier-Oblique',
  boldOblique: 'Courier-BoldOblique',
};
