import { describe, expect, it } from 'vitest';
import type { PdfLayout, PdfRun } from './pdfLayoutGeometry';
import { unprintableCharacters, writePdfBytes } from './pdfWrite';
import { nodeFaceLoader, readPdfRuns } from './pdfWrite.testing';

const run = (text: string, x: number, baselineY: number, more: Partial<PdfRun> = {}): PdfRun => ({
  text,
  x,
  baselineY,
  fontSize: 12,
  bold: false,
  gray: false,
  ...more,
});

const layout = (...pages: PdfRun[][]): PdfLayout => ({
  pages: pages.map((runs) => ({ runs })),
  pageWidth: 612,
  pageHeight: 792,
  boundaries: [],
});

describe('writePdfBytes', () => {
  it('writes Letter pages with each run at its baseline, in Courier, bold and grey as asked', async () => {
    const bytes = await writePdfBytes(
      layout(
        [run('INT. HOUSE (NIGHT) \\ 1', 108, 72, { bold: true }), run('Rev. 1 \u2014 Dec 14, 2026', 470.4, 48, { fontSize: 8, gray: true })],
        [run('Hello.', 180, 708), run('', 180, 720)],
      ),
    );
    const pages = await readPdfRuns(bytes);
    expect(pages.map((p) => [p.width, p.height])).toEqual([
      [612, 792],
      [612, 792],
    ]);
    expect(pages[0].runs).toEqual([
      { text: 'INT. HOUSE (NIGHT) \\ 1', x: 108, baselineY: 72, fontSize: 12, font: 'Courier-Bold', color: [0, 0, 0] },
      { text: 'Rev. 1 \u2014 Dec 14, 2026', x: 470.4, baselineY: 48, fontSize: 8, font: 'Courier', color: [120, 120, 120] },
    ]);
    expect(pages[1].runs).toEqual([{ text: 'Hello.', x: 180, baselineY: 708, fontSize: 12, font: 'Courier', color: [0, 0, 0] }]);
  });

  it('sets each of the four faces in its standard Courier font and embeds no font', async () => {
    const bytes = await writePdfBytes(
      layout([
        run('plain', 108, 72),
        run('heavy', 108, 84, { bold: true }),
        run('slanted', 108, 96, { oblique: true }),
        run('both', 108, 108, { bold: true, oblique: true }),
      ]),
    );
    const pages = await readPdfRuns(bytes);
    expect(pages[0].runs.map((r) => [r.text, r.font])).toEqual([
      ['plain', 'Courier'],
      ['heavy', 'Courier-Bold'],
      ['slanted', 'Courier-Oblique'],
      ['both', 'Courier-BoldOblique'],
    ]);
    expect(new TextDecoder('latin1').decode(bytes)).not.toContain('/FontFile2');
  });

  const polish = 'Zażółć gęślą jaźń, ŁÓDŹ';
  const cyrillic = 'Съешь же ещё этих мягких булок, ЙОЖ';

  it('embeds the packed faces where the text has characters the standard fonts lack, and reads back as written', async () => {
    const read: string[] = [];
    const bytes = await writePdfBytes(
      layout([run(polish.toUpperCase(), 108, 72, { bold: true }), run(polish, 108, 84), run(cyrillic, 180, 96), run('Café “ok” — €5', 108, 108)]),
      nodeFaceLoader(read),
    );
    const pages = await readPdfRuns(bytes);
    expect(pages[0].runs.map((r) => [r.text, r.x, r.baselineY, r.font.replace(/^[A-Z]{6}\+/, '')])).toEqual([
      [polish.toUpperCase(), 108, 72, 'CourierPrime-Bold'],
      [polish, 108, 84, 'CourierPrime'],
      [cyrillic, 180, 96, 'CourierPrime'],
      ['Café “ok” — €5', 108, 108, 'CourierPrime'],
    ]);
    // Only the files the text needs: no oblique face, no Cyrillic file for the bold (Polish only) face.
    expect(read.filter((name) => /italic/.test(name))).toEqual([]);
    expect(read.filter((name) => /700/.test(name))).toEqual([
      '@fontsource/courier-prime/files/courier-prime-latin-700-normal.woff',
      '@fontsource/courier-prime/files/courier-prime-latin-ext-700-normal.woff',
    ]);
    expect(new TextDecoder('latin1').decode(bytes).match(/\/FontFile2/g)).toHaveLength(2);
  });

  it('prints a character no packed face has as a substitute, and names it', async () => {
    const runs = [run('Жук 漢字 🎬 ok', 108, 72)];
    const load = nodeFaceLoader();
    const pages = await readPdfRuns(await writePdfBytes(layout(runs), load));
    expect(pages[0].runs.map((r) => r.text)).toEqual(['Жук ?? ? ok']);
    expect(await unprintableCharacters(layout(runs), load)).toEqual(['漢', '字', '🎬']);
    expect(await unprintableCharacters(layout([run(polish, 108, 72), run(cyrillic, 108, 84, { oblique: true })]), load)).toEqual([]);
    expect(await unprintableCharacters(layout([run('Café “ok”', 108, 72)]), () => Promise.reject(new Error('no font is read')))).toEqual([]);
  });

  it('keeps every typographic mark of the standard encoding and all of Latin-1', async () => {
    const marks = 'ŒœŠšŸŽžƒˆ˜–—‘’‚“”„†‡•…‰‹›€™';
    const latin1 = Array.from({ length: 0x100 - 0xa1 }, (_, i) => String.fromCharCode(0xa1 + i)).join('').replace('\u00ad', '');
    const lines = [marks, latin1.slice(0, 48), latin1.slice(48)];
    const pages = await readPdfRuns(await writePdfBytes(layout(lines.map((text, i) => run(text, 72, 72 + 24 * i)))));
    expect(pages[0].runs.map((r) => r.text)).toEqual(lines);
  });
});
