import { describe, expect, it } from 'vitest';
import { firstWord, isCueLike, isHardWrap, isStructuralLine, overflowsWidth, percentile } from './importLineTests';

describe('isCueLike', () => {
  it.each([
    ['BOB', true],
    ['MARY-ANN (V.O.)', true],
    ['O\u2019BRIEN', true],
    ['TOM & JERRY', true],
    ['COP 2', true],
    ['B', false],
    ['B2', false],
    ['McCLANE', false],
    ['BOB!', false],
    ['2ND COP', false],
    ['A'.repeat(40), true],
    ['A'.repeat(41), false],
  ])('%j is %s', (line, expected) => {
    expect(isCueLike(line)).toBe(expected);
  });
});

describe('isStructuralLine', () => {
  it.each([
    ['INT. HOUSE - DAY', true],
    ['CUT TO:', true],
    ['SMASH CUT TO:', true],
    ['FADE IN:', true],
    ['FADE OUT.', true],
    ['CUT TO BLACK', true],
    ['Cut to:', false],
    ['TO:', false],
    ['!forced action', true],
    ['@McCLANE', true],
    ['# Act one', true],
    ['~lyrics', true],
    ['= synopsis', true],
    ['> THE END <', true],
    ['.FLASHBACK', true],
    ['[[a note]]', true],
    ['[[an open note', false],
    ['He walks in.', false],
    ['BOB', false],
  ])('%j is %s', (line, expected) => {
    expect(isStructuralLine(line)).toBe(expected);
  });
});

describe('percentile', () => {
  const oneToTen = [10, 3, 1, 2, 9, 4, 8, 5, 7, 6];
  it.each([
    [[], 0.9, 0],
    [oneToTen, 0.9, 10],
    [oneToTen, 0.5, 6],
    [oneToTen, 0, 1],
    [[5], 0.97, 5],
  ])('of %j at %s is %s', (values, share, expected) => {
    expect(percentile(values, share)).toBe(expected);
  });

  it('defaults to the 0.9 share and leaves its input unsorted', () => {
    const values = [3, 1, 2];
    expect(percentile(values)).toBe(3);
    expect(values).toEqual([3, 1, 2]);
  });
});

describe('firstWord', () => {
  it.each([
    ['  hello world', 'hello'],
    ['one\u00a0two', 'one'],
    ['single', 'single'],
    ['', ''],
  ])('of %j is %j', (line, expected) => {
    expect(firstWord(line)).toBe(expected);
  });
});

describe('overflowsWidth and isHardWrap', () => {
  // 'He walks to the door' is 20 units long; with a space, 'and' needs 24.
  it.each([
    ['He walks to the door', 'and opens it.', 24, false, true],
    ['He walks to the door', 'and opens it.', 23, true, true],
    ['He walks to the door  ', 'And opens it.', 23, true, true],
    ['He walks to the door', 'And opens it.', 40, false, false],
    ['He walks to the door.', 'and opens it.', 10, true, false],
    ['He shouts!', 'then leaves', 5, true, false],
    ['He says \u201chi\u201d', 'then leaves', 5, true, false],
    ['A list;', 'more', 5, true, false],
    ['He walks to the door', 'and opens it.', 0, false, true],
    ['He walks to the door', 'And opens it.', -1, false, false],
  ])('%j then %j at width %s: overflows %s, hard wrap %s', (previous, next, width, overflows, wrap) => {
    expect(overflowsWidth(previous, next, width)).toBe(overflows);
    expect(isHardWrap(previous, next, width)).toBe(wrap);
  });
});
