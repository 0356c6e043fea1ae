import { describe, expect, it, vi } from 'vitest';
import {
  cueX,
  dialogueWidth,
  dialogueX,
  dualColumnsX,
  dualParentheticalIndent,
  dualParentheticalWidth,
  parentheticalWidth,
  parentheticalX,
  pdfDateText,
  splitAllowance,
  wrapToWidth,
} from './pdfLayoutGeometry';

describe('page geometry from the character grid', () => {
  it('puts dialogue, parentheticals, cues and the dual columns where the grid does', () => {
    expect([dialogueX, dialogueWidth, parentheticalX, parentheticalWidth, cueX]).toEqual([180, 252, 223.2, 180, 266.4]);
    expect([...dualColumnsX, dualParentheticalIndent, dualParentheticalWidth]).toEqual([108, 333, 35.49, 147.86]);
  });
});

describe('wrapToWidth', () => {
  const word61 = 'x'.repeat(61);
  it.each([
    ['blank text gives one empty line', '   ', 432, ['']],
    ['runs of spaces count as one', 'a   b  c', 432, ['a b c']],
    ['words fill the line up to the width exactly', 'aaaa bbbb cccc', 9 * 7.2, ['aaaa bbbb', 'cccc']],
    ['a 61-character word is cut at 60', word61, 432, ['x'.repeat(60), 'x']],
    ['a long word finishes the line before it and stands alone', `ab ${'y'.repeat(25)} cd`, 180, ['ab', 'y'.repeat(25), 'cd']],
    ['every piece of a cut word is a line of its own', `${'z'.repeat(26)} q`, 180, ['z'.repeat(25), 'z', 'q']],
    ['a width under one character still takes one a line', 'abc', 3, ['a', 'b', 'c']],
  ])('%s', (_name, text, width, lines) => {
    expect(wrapToWidth(text, width)).toEqual(lines);
  });

  it('wraps dual dialogue at 28 and dual parentheticals at 20 characters', () => {
    expect(wrapToWidth('a'.repeat(29), 207)).toEqual(['a'.repeat(28), 'a']);
    expect(wrapToWidth('b'.repeat(21), dualParentheticalWidth)).toEqual(['b'.repeat(20), 'b']);
  });
});

describe('splitAllowance', () => {
  it.each([
    // remaining, available, placed here
    [7, 3, 3],
    [7, 1, 0],
    [3, 2, 0],
    [4, 3, 2],
    [5, 5, 5],
    [10, 0, 0],
    [10, -3, 0],
  ])('%i lines with %i available places %i', (remaining, available, here) => {
    expect(splitAllowance(remaining, available)).toBe(here);
  });
});

describe('pdfDateText', () => {
  it.each([
    [new Date(2026, 11, 14, 16, 22), 'Dec 14, 2026 4:22 PM'],
    [new Date(2026, 0, 3, 0, 5), 'Jan 3, 2026 12:05 AM'],
  ])('formats %s in en-US with plain spaces', (now, text) => {
    expect(pdfDateText(now)).toBe(text);
  });

  it('turns the narrow no-break space some ICU versions put before PM into a plain space', () => {
    const time = vi.spyOn(Date.prototype, 'toLocaleTimeString').mockReturnValue('4:22\u202fPM');
    try {
      expect(pdfDateText(new Date(2026, 11, 14, 16, 22))).toBe('Dec 14, 2026 4:22 PM');
    } finally {
      time.mockRestore();
    }
  });
});
