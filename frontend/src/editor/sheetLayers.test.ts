import { describe, expect, test } from 'vitest';
import { caretScrollTop } from './sheetLayers';

describe('caretScrollTop', () => {
  // A view 400 px high scrolled to 1000, a 40 px margin, a caret 20 px high.
  test.each([
    ['in view', 1200, undefined],
    ['at the top margin', 1040, undefined],
    ['inside the top margin', 1030, 990],
    ['above the view', 200, 160],
    ['near the surface top', 10, 0],
    ['at the bottom margin', 1340, undefined],
    ['inside the bottom margin', 1350, 1010],
    ['below the view', 5000, 4660],
  ])('a caret %s', (_name, y, expected) => {
    expect(caretScrollTop({ y, height: 20 }, 1000, 400, 40)).toBe(expected);
  });
});
