import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { normalizeLineBreaks } from '../model/transitions';
import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import { readPdfRuns } from './pdfWrite.testing';
import { standardFontText } from './pdfWriteEncoding';
import { renderScriptPdf } from './pdfWriteScript';

/** A corpus script with its line breaks made "\n", as opening a file does. */
const corpus = (path: string) =>
  normalizeLineBreaks(readFileSync(new URL(`../../../../shared/corpus/${path}`, import.meta.url), 'utf8'));
const now = new Date(2026, 11, 14, 16, 22);
const round = (value: number): number => Math.round(value * 100) / 100;

/**
 * The part of a run that a reader of the page finds: without spaces at its
 * ends (the start moved past the leading ones) and cut at the paper's edge.
 */
function visible<R extends { text: string; x: number; fontSize: number }>(run: R): R {
  const advance = run.fontSize * 0.6;
  const lead = run.text.length - run.text.trimStart().length;
  const x = run.x + lead * advance;
  const inside = Math.floor((612 - x) / advance) - 1;
  return { ...run, x: round(x), text: run.text.trim().slice(0, inside) };
}

describe('renderScriptPdf', () => {
  it.each([
    ['a script with dual dialogue, long speeches and over-long lines', corpus('afterwriting/test.fountain')],
    ['a script with a title page', corpus('afterwriting/client.fountain')],
    ['a script in Cyrillic with a title page, shown with substitutes', corpus('afterwriting/cyrillic.fountain')],
  ])('writes %s with every run where the layout put it', async (_name, text) => {
    const layout = layoutPdfPages(text, undefined, 1, pdfDateText(now), true);
    const pages = await readPdfRuns(await renderScriptPdf(text, { now }));
    const expected = layout.pages.map((page) =>
      page.runs.map((run) => ({
        text: standardFontText(run.text),
        x: run.x,
        baselineY: run.baselineY,
        fontSize: run.fontSize,
        font: run.bold ? 'Courier-Bold' : 'Courier',
        color: run.gray ? [120, 120, 120] : [0, 0, 0],
      })),
    );
    expect(pages.map((page) => page.runs.map(visible))).toEqual(expected.map((runs) => runs.map(visible).filter((run) => run.text)));
    expect(pages.every((page) => page.width === 612 && page.height === 792)).toBe(true);
  });

  it('prints the header date of `now` and leaves scene numbers out when asked', async () => {
    const [page] = await readPdfRuns(await renderScriptPdf('INT. HOUSE - DAY\n\nRain.', { now, sceneNumbers: false }));
    expect(page.runs.map((run) => run.text)).toEqual(['Rev. 1 \u2014 Dec 14, 2026 4:22 PM', '1.', 'INT. HOUSE - DAY', 'Rain.']);
  });
});
