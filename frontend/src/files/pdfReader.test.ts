import { describe, expect, it } from 'vitest';
import { jsPDF } from 'jspdf';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describeCorpus, readCorpusBytes } from '../testing/corpus';
import { readPdfText, type PdfLibrary } from './pdfReader';

const library = pdfjs as unknown as PdfLibrary;

function letterPdf(build: (doc: jsPDF) => void, options: Record<string, unknown> = {}): Uint8Array {
  const doc = new jsPDF({ unit: 'pt', format: 'letter', ...options });
  doc.setFont('courier', 'normal');
  doc.setFontSize(12);
  build(doc);
  return new Uint8Array(doc.output('arraybuffer'));
}

describe('readPdfText', () => {
  it('reads lines with their x positions, blank pages and the document information', async () => {
    const bytes = letterPdf((doc) => {
      doc.setProperties({ title: ' The Last Light ', author: 'Jane Doe' });
      doc.text('INT. HOUSE - DAY', 108, 72);
      doc.text('BOB', 266.4, 96);
      doc.text('Hello there.', 180, 108);
      doc.addPage();
      doc.addPage();
      doc.text('THE END', 108, 72);
    });
    const extract = await readPdfText(library, bytes);
    expect(extract.numPages).toBe(3);
    expect(extract.text).toBe('INT. HOUSE - DAY\nBOB\nHello there.\n\nTHE END');
    expect(extract.lineXPositions.map(Math.round)).toEqual([108, 266, 180, 0, 108]);
    expect(extract.info).toEqual({ title: 'The Last Light', author: 'Jane Doe' });
  });

  it.each([
    ['bytes that are no PDF', () => new TextEncoder().encode('plain words, not a document'), /could not be read as a PDF/],
    [
      'a PDF protected by a password',
      () => letterPdf((doc) => doc.text('SECRET', 72, 72), { encryption: { userPassword: 'pw', ownerPassword: 'ow', userPermissions: ['print'] } }),
      /protected by a password/,
    ],
  ])('fails with a message for the user on %s', async (_name, bytes, message) => {
    await expect(readPdfText(library, bytes())).rejects.toThrow(message);
  });

  it('leaves the caller its own bytes', async () => {
    const bytes = letterPdf((doc) => doc.text('A', 72, 72));
    const copy = bytes.slice();
    await readPdfText(library, bytes);
    expect(bytes).toEqual(copy);
  });
});

describeCorpus('readPdfText over a corpus PDF', () => {
  it('reads the lines of a PDF written by another tool', async () => {
    const bytes = readCorpusBytes('screenplain/dual-dialogue.pdf');
    const extract = await readPdfText(library, bytes);
    expect(extract.text.split('\n')).toEqual(['GIRL', 'Hey! ', 'GUY', 'Hello!']);
    expect(extract.lineXPositions.map(Math.round)).toEqual([155, 119, 374, 338]);
  });
});
