import { describe, expect, it } from 'vitest';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describeCorpus, readCorpusBytes } from '../testing/corpus';
import { PdfReadCancelledError, readPdfText, type PdfLibrary } from './pdfReader';
import { letterPdf } from './pdfReading.testing';

const library = pdfjs as unknown as PdfLibrary;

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
    ['bytes that are no PDF', () => new TextEncoder().encode('plain words, not a document'), /^This file could not be read as a PDF: it is damaged, or it is not a PDF\.$/],
    [
      'a PDF protected by a password',
      () => letterPdf((doc) => doc.text('SECRET', 72, 72), { encryption: { userPassword: 'pw', ownerPassword: 'ow', userPermissions: ['print'] } }),
      /protected by a password/,
    ],
  ])('fails with a message for the user on %s', async (_name, bytes, message) => {
    await expect(readPdfText(library, bytes())).rejects.toThrow(message);
  });

  it('reports damage in its own words whatever the library says, over mutated files', async () => {
    const good = letterPdf((doc) => {
      for (let i = 0; i < 3; i++) {
        if (i > 0) doc.addPage();
        doc.text(`Page ${i + 1} text.`, 108, 72);
      }
    });
    const ours = [
      /^This file could not be read as a PDF: it is damaged, or it is not a PDF\.$/,
      /^This PDF is protected by a password and cannot be read\.$/,
      /^No page of this PDF could be read: the file is damaged\.$/,
    ];
    let failures = 0;
    const check = (error: Error) => {
      failures++;
      expect(ours.some((m) => m.test(error.message))).toBe(true);
    };
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let round = 0; round < 60; round++) {
      const bytes = good.slice();
      // A few bytes changed, or the file cut short: damage of the kinds files meet.
      if (round % 5 === 4) {
        const cut = bytes.slice(0, Math.floor(random() * bytes.length));
        await readPdfText(library, cut).catch(check);
        continue;
      }
      for (let k = 0; k < 1 + (round % 4); k++) bytes[Math.floor(random() * bytes.length)] = Math.floor(random() * 256);
      await readPdfText(library, bytes).catch(check);
    }
    expect(failures).toBeGreaterThan(0);
  });

  /** A library whose pages answer as `page` says: text items, or a failure; page n's text after `delayOf(n)` ms. */
  const fakeLibrary = (pages: readonly (string | Error)[], opened: Promise<void> = Promise.resolve(), delayOf = (_n: number) => 0) => {
    const destroyed: string[] = [];
    const lib: PdfLibrary = {
      getDocument: () => ({
        promise: opened.then(() => ({
          numPages: pages.length,
          getPage: async (n: number) => {
            const page = pages[n - 1];
            if (page instanceof Error) throw page;
            const items = [{ str: page, transform: [12, 0, 0, 12, 108, 720] }];
            const getTextContent = () => new Promise<{ items: unknown[] }>((resolve) => setTimeout(() => resolve({ items }), delayOf(n)));
            return { view: [0, 0, 612, 792], getTextContent, cleanup: () => undefined };
          },
          getMetadata: async () => ({ info: {} }),
        })),
        destroy: async () => void destroyed.push('destroyed'),
      }),
    };
    return { lib, destroyed };
  };

  it('leaves out a page that cannot be read, names it, and fails only when no page can be read', async () => {
    const { lib } = fakeLibrary(['One.', new Error('Bad encoding in flate stream'), 'Three.']);
    const extract = await readPdfText(lib, new Uint8Array(4));
    expect(extract.text).toBe('One.\n\nThree.');
    expect(extract.skippedPages).toEqual([2]);
    const broken = fakeLibrary([new Error('Bad encoding in flate stream'), new Error('Invalid XRef stream')]);
    await expect(readPdfText(broken.lib, new Uint8Array(4))).rejects.toThrow(/^No page of this PDF could be read: the file is damaged\.$/);
  });

  it('takes the pages in page order however late each answers', async () => {
    const texts = ['One.', 'Two.', 'Three.', 'Four.', 'Five.', 'Six.', 'Seven.'];
    // The later pages answer first.
    const { lib } = fakeLibrary(texts, Promise.resolve(), (n) => (texts.length - n) * 4);
    const extract = await readPdfText(lib, new Uint8Array(4));
    expect(extract.text).toBe(texts.join('\n'));
    expect(extract.numPages).toBe(7);
  });

  it('stops a reading that the signal cancels, and lets the library go', async () => {
    const { lib, destroyed } = fakeLibrary(['One.'], new Promise(() => undefined));
    const controller = new AbortController();
    const reading = readPdfText(lib, new Uint8Array(4), { signal: controller.signal });
    controller.abort();
    await expect(reading).rejects.toThrow(PdfReadCancelledError);
    expect(destroyed).toEqual(['destroyed']);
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
