/** Test support for the PDF reading: small PDFs written on a letter page in Courier 12. */
import { jsPDF } from 'jspdf';

/** A PDF that `build` writes with jsPDF, in points on a letter page unless `options` say otherwise. */
export function letterPdf(build: (doc: jsPDF) => void, options: Record<string, unknown> = {}): Uint8Array {
  const doc = new jsPDF({ unit: 'pt', format: 'letter', ...options });
  doc.setFont('courier', 'normal');
  doc.setFontSize(12);
  build(doc);
  return new Uint8Array(doc.output('arraybuffer'));
}
