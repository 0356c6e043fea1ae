import { describe, expect, it } from 'vitest';
import { glyphCells, pageMetrics, sheetTop, surfaceHeight } from './pageMetrics';

describe('pageMetrics', () => {
  it('derives the default look: line height 22.5, sheets 1305 high at a stride of 1305 + the gap', () => {
    const m = pageMetrics({ size: 15, pageGap: 0 }, 9);
    expect([m.lineHeight, m.sheetHeight, m.topInset, m.leftInset, m.sheetWidth, m.gapRows]).toEqual([22.5, 1305, 45, 135, 765, 4]);
    expect(m.grid).toEqual({ leftInset: 135, topInset: 45, charWidth: 9, lineHeight: 22.5 });
    expect([sheetTop(m, 0), sheetTop(m, 1), surfaceHeight(m, 1), surfaceHeight(m, 2)]).toEqual([0, 1305, 1350, 2655]);
    const gapped = pageMetrics({ size: 15, pageGap: 50 }, 9);
    expect(sheetTop(gapped, 1) - sheetTop(gapped, 0) - gapped.sheetHeight).toBeCloseTo(50);
    expect(gapped.strideRows * gapped.lineHeight).toBeCloseTo(1355);
  });

  it('treats a negative page gap as 0 and a page count below 1 as 1', () => {
    const m = pageMetrics({ size: 20, pageGap: -10 }, 12);
    expect(m.gapRows).toBe(4);
    expect(surfaceHeight(m, 0)).toBe(surfaceHeight(m, 1));
  });
});

describe('glyphCells', () => {
  it('centres each code point on its cell, baseline at 1.02 × the font size', () => {
    expect(glyphCells({ text: 'a😀b', charW: 10, lineH: 30, fontPx: 20 })).toEqual({
      glyphs: ['a', '😀', 'b'],
      x: [5, 15, 25],
      baseline: 20.4,
      width: 30,
      height: 30,
    });
    expect(glyphCells({ text: '', charW: 10, lineH: 30, fontPx: 20 }).width).toBe(1);
  });
});
