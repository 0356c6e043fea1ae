import { describe, expect, it } from 'vitest';
import type { PdfLayout, PdfRun } from './pdfLayoutGeometry';
import { writePdfBytes } from './pdfWrite';
import { readPdfRuns } from './pdfWrite.testing';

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

  it('shows characters outside the standard encoding as substitutes without disturbing the rest', async () => {
    const pages = await readPdfRuns(await writePdfBytes(layout([run('Café Жук 🎬 “ok”', 108, 72), run('next', 108, 84)])));
    expect(pages[0].runs.map((r) => r.text)).toEqual(['Café ??? ? “ok”', 'next']);
  });

  it('keeps every typographic mark of the standard encoding and all of Latin-1', async () => {
    const marks = 'ŒœŠšŸŽžƒˆ˜–—‘’‚“”„†‡•…‰‹›€™';
    const latin1 = Array.from({ length: 0x100 - 0xa1 }, (_, i) => String.fromCharCode(0xa1 + i)).join('').replace('\u00ad', '');
    const lines = [marks, latin1.slice(0, 48), latin1.slice(48)];
    const pages = await readPdfRuns(await writePdfBytes(layout(lines.map((text, i) => run(text, 72, 72 + 24 * i)))));
    expect(pages[0].runs.map((r) => r.text)).toEqual(lines);
  });
});
