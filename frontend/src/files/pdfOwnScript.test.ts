import { describe, expect, it } from 'vitest';
import { ownPdfScriptText, type PlacedRun } from './pdfOwnScript';

const run = (str: string, x: number, y: number, size = 12, font = 'f1'): PlacedRun => ({ str, x, y, size, font });
const header = [run('Rev. 1 — Dec 14, 2026 4:22 PM', 436.8, 48, 8), run('1.', 566.4, 756, 8)];

describe('ownPdfScriptText', () => {
  it('reads a page laid out as the export lays it out', () => {
    const page = [...header, run('INT. HOUSE - DAY', 108, 72, 12, 'f2'), run('Rain.', 108, 96), run('BOB', 266.4, 120), run('Hi.', 180, 132)];
    expect(ownPdfScriptText([page])).toBe('INT. HOUSE - DAY\n\nRain.\n\nBOB\nHi.\n');
  });

  it.each([
    ['a body page without the header', [[...header, run('Rain.', 108, 72)], [run('More rain.', 108, 72)], [...header]]],
    ['a run where the layout puts none', [[...header, run('Rain.', 150, 72)]]],
    ['no page', []],
  ])('leaves a PDF with %s to the other reading', (_name, pages) => {
    expect(ownPdfScriptText(pages)).toBeUndefined();
  });
});
