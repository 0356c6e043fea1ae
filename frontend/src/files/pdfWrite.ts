import type { jsPDF as JsPdf } from 'jspdf';
import type { PdfLayout } from './pdfLayoutGeometry';
import { ownPdfCreator } from './pdfOwnScript';
import { standardFontText } from './pdfWriteEncoding';

type JsPdfConstructor = typeof JsPdf;

let loading: Promise<JsPdfConstructor> | undefined;

/** The PDF writing library, loaded on first use; a failed load is tried again next time. */
function loadWriter(): Promise<JsPdfConstructor> {
  loading ??= import('jspdf').then(
    (module) => module.jsPDF,
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}

const gray = [120, 120, 120] as const;

/**
 * Writes a layout as a PDF of US Letter pages in the standard Courier fonts
 * (normal and bold), each run at its baseline, grey or black. Characters the
 * standard fonts cannot show are printed as one visible substitute each.
 * Fails only when the PDF library cannot be loaded or run.
 */
export async function writePdfBytes(layout: PdfLayout): Promise<Uint8Array> {
  const JsPdfClass = await loadWriter();
  const format: [number, number] = [layout.pageWidth, layout.pageHeight];
  const doc = new JsPdfClass({ unit: 'pt', format, orientation: 'portrait', compress: true });
  // Names the program, so that opening the file again reads it by the layout it was written with.
  doc.setProperties({ creator: ownPdfCreator });
  layout.pages.forEach((page, index) => {
    if (index > 0) doc.addPage(format, 'portrait');
    for (const run of page.runs) {
      if (run.text === '') continue;
      doc.setFont('courier', run.bold ? 'bold' : 'normal');
      doc.setFontSize(run.fontSize);
      if (run.gray) doc.setTextColor(gray[0], gray[1], gray[2]);
      else doc.setTextColor(0, 0, 0);
      doc.text(standardFontText(run.text), run.x, run.baselineY);
    }
  });
  return new Uint8Array(doc.output('arraybuffer'));
}
