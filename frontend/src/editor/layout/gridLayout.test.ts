import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { codePoints } from '../../model/codePoints';
import { doc } from '../../model/cursorFixtures';
import { makeElement } from '../../model/elements';
import {
  columnFrames,
  columnGeometry,
  createWrapCache,
  layoutLines,
  parentheticalGeometry,
  wrapText,
  type LayoutLine,
} from './gridLayout';

const a60 = 'a'.repeat(60);

/** Each line as [element, row, indent, text]. */
function rows(lines: readonly LayoutLine[]): [number, number, number, string][] {
  return lines.map((l) => [l.element, l.row, l.indent, l.text]);
}

describe('wrapText', () => {
  it.each([
    ['empty text', '', 10, [[0, '']]],
    ['two single letters at width 1', 'a b', 1, [[0, 'a'], [2, 'b']]],
    ['a long word is cut at the width', 'abcdefg', 3, [[0, 'abc'], [3, 'def'], [6, 'g']]],
    ['a text of exactly the width', 'abc de', 6, [[0, 'abc de']]],
    ['a space just past a full line', `${a60} bc`, 60, [[0, a60], [61, 'bc']]],
    ['two spaces, both in reach: the first ends the line', 'aaa  bbb', 4, [[0, 'aaa '], [5, 'bbb']]],
    ['two spaces, only the first in reach: the second begins the line', 'aaa  bb', 3, [[0, 'aaa'], [4, ' bb']]],
    ['a space that ends the text at a break leaves no empty line', 'ab ', 2, [[0, 'ab']]],
    ['tabs and no-break spaces are no break points', 'ab\tcd\u00a0ef', 4, [[0, 'ab\tc'], [4, 'd\u00a0ef']]],
    ['width below 1 counts as 1', 'ab', 0, [[0, 'a'], [1, 'b']]],
    ['offsets count code points, not units', '😀😀 😀😀', 2, [[0, '😀😀'], [3, '😀😀']]],
  ])('%s', (_name, text, width, expected) => {
    expect(wrapText(text, width).map((f) => [f.offset, f.text])).toEqual(expected);
  });
});

describe('wrapText on any text', () => {
  it('cuts the text into slices of at most the width, dropping one space at each soft break', () => {
    const text = fc.array(fc.constantFrom('a', 'b', ' ', '\t', '😀'), { maxLength: 60 }).map((points) => points.join(''));
    fc.assert(
      fc.property(text, fc.integer({ min: 1, max: 12 }), (source, width) => {
        const points = codePoints(source);
        const frags = wrapText(source, width);
        let next = 0;
        for (const frag of frags) {
          const length = codePoints(frag.text).length;
          expect(frag.offset).toBe(next);
          expect(length).toBeLessThanOrEqual(width);
          expect(frag.text).toBe(points.slice(frag.offset, frag.offset + length).join(''));
          const end = frag.offset + length;
          const softBreak = end < points.length && points[end] === ' ' && frag !== frags[frags.length - 1];
          if (frag !== frags[frags.length - 1] && !softBreak) {
            // A hard cut: a full line with no space in reach to break at.
            expect(length).toBe(width);
            expect(points.slice(frag.offset + 1, end + 1)).not.toContain(' ');
          }
          next = softBreak ? end + 1 : end;
        }
        // Only a space that ended the text at a break is left over.
        expect(points.slice(next)).toEqual(next < points.length ? [' '] : []);
      }),
    );
  });
});

describe('wrap cache', () => {
  it('returns the stored fragments for the same record, text and width, and wraps anew otherwise', () => {
    const cache = createWrapCache();
    const element = makeElement('action', 'one two three');
    const first = cache.wrap(element, element.text, 5);
    expect(cache.wrap(element, element.text, 5)).toBe(first);
    expect(cache.wrap(makeElement('action', 'one two three'), 'one two three', 5)).not.toBe(first);
    expect(cache.wrap(element, element.text, 9)).not.toBe(first);
    expect(cache.wrap(element, 'one', 9).map((f) => f.text)).toEqual(['one']);
  });

  it('gives the same layout as wrapping without a cache, before and after an edit', () => {
    const cache = createWrapCache();
    const elements = doc('h:INT. HOUSE - DAY', `a:${'word '.repeat(30)}`, 'c:BOB', 'd:Hello there.', 'S', 'c:A', 'C', 'p:(softly) and then some', 'E');
    expect(layoutLines(elements, 60, cache)).toEqual(layoutLines(elements));
    const edited = elements.slice();
    edited[1] = makeElement('action', 'short now');
    expect(layoutLines(edited, 60, cache)).toEqual(layoutLines(edited));
  });
});

describe('layoutLines', () => {
  it('gives an empty element one empty line on its own row', () => {
    expect(rows(layoutLines(doc('h:', 'a:')))).toEqual([
      [0, 0, 0, ''],
      [1, 2, 0, ''],
    ]);
  });

  it('indents each kind and leaves blank rows only outside a speech', () => {
    const lines = layoutLines(doc('h:INT. ROOM', 'a:Bob sits.', 'c:BOB', 'p:(quietly)', 'd:Hi.', 't:CUT TO:'));
    expect(rows(lines)).toEqual([
      [0, 0, 0, 'INT. ROOM'],
      [1, 2, 0, 'Bob sits.'],
      [2, 4, 22, 'BOB'],
      [3, 5, 16, '(quietly)'],
      [4, 6, 10, 'Hi.'],
      [5, 8, 53, 'CUT TO:'],
    ]);
  });

  it('wraps each kind to its width and marks continuation lines', () => {
    const lines = layoutLines(doc(`d:${'x'.repeat(34)} ${'y'.repeat(10)}`, `p:${'z'.repeat(30)}`));
    expect(lines.map((l) => [l.text.length, l.startOffset, l.isFirstLine])).toEqual([
      [34, 0, true],
      [10, 35, false],
      [25, 0, true],
      [5, 25, false],
    ]);
  });

  it('right-aligns a transition and keeps an over-long one at its left indent', () => {
    expect(rows(layoutLines(doc(`t:${'T'.repeat(61)}`))).map((r) => [r[2], r[3].length])).toEqual([
      [0, 60],
      [59, 1],
    ]);
  });

  it('lays out a column section side by side, centring cues and insetting parentheticals', () => {
    const lines = layoutLines(doc('a:Before.', 'S', 'c:BOB', 'p:(softly and very slowly)', 'C', 'c:ANN', 'd:Yes.', 'E', 'a:After.'));
    expect(rows(lines)).toEqual([
      [0, 0, 0, 'Before.'],
      [2, 2, 12, 'BOB'],
      [3, 3, 5, '(softly and very'],
      [3, 4, 5, 'slowly)'],
      [5, 2, 44, 'ANN'],
      [6, 3, 32, 'Yes.'],
      [8, 6, 0, 'After.'],
    ]);
  });

  it('ends a section after its longer side and starts it at row 0 at the top of the script', () => {
    const lines = layoutLines(doc('S', 'a:1', 'a:2', 'C', 'a:1', 'a:2', 'a:3', 'E', 'a:next'));
    expect(lines.map((l) => l.row)).toEqual([0, 2, 0, 2, 4, 6]);
  });

  it('gives an empty section one row and lays out no line for it', () => {
    const lines = layoutLines(doc('a:x', 'S', 'C', 'E', 'a:y'));
    expect(rows(lines)).toEqual([
      [0, 0, 0, 'x'],
      [4, 4, 0, 'y'],
    ]);
  });

  it('shows a start marker without a separator as an ordinary line', () => {
    expect(rows(layoutLines(doc('a:x', 'S', 'a:y')))).toEqual([
      [0, 0, 0, 'x'],
      [1, 2, 0, '/* COLUMNS */'],
      [2, 4, 0, 'y'],
    ]);
  });

  it('ends a section without an end marker at the next start marker and shows later markers', () => {
    const lines = layoutLines(doc('S', 'a:l', 'C', 'a:r', 'S', 'a:after', 'C'));
    expect(rows(lines)).toEqual([
      [1, 0, 0, 'l'],
      [3, 0, 32, 'r'],
      [5, 2, 0, 'after'],
      [6, 4, 0, '/* COLUMN */'],
    ]);
  });
});

describe('geometry', () => {
  it('splits the 60-column grid into sides of 28 at columns 0 and 32 with parentheticals at 5, 20 wide', () => {
    expect(columnGeometry()).toEqual({ width: 28, leftCol: 0, rightCol: 32 });
    expect(parentheticalGeometry(28)).toEqual({ indent: 5, width: 20 });
    expect(columnGeometry(3).width).toBe(1);
    expect(parentheticalGeometry(1).width).toBe(1);
  });
});

describe('columnFrames', () => {
  const elements = doc('a:x', 'S', 'a:1', 'a:2', 'C', 'a:1', 'a:2', 'a:3', 'E');

  it('frames both sides over the rows of the whole section', () => {
    const frames = columnFrames(elements, layoutLines(elements));
    expect(frames).toEqual([
      { side: 'left', from: 2, to: 4, col: 0, row: 2, rowCount: 5, width: 28 },
      { side: 'right', from: 5, to: 8, col: 32, row: 2, rowCount: 5, width: 28 },
    ]);
  });

  it('gives one pair of frames per page a section touches', () => {
    const lines = layoutLines(elements).map((l) => (l.element === 7 ? { ...l, row: 12 } : l));
    const frames = columnFrames(elements, lines, 60, 10);
    expect(frames.map((f) => [f.side, f.row, f.rowCount])).toEqual([
      ['left', 2, 3],
      ['right', 2, 3],
      ['left', 12, 1],
      ['right', 12, 1],
    ]);
  });

  it('keeps the first row of a page on that page with a fractional stride', () => {
    // A page gap of 18 px at size 15 gives a stride of 58.8 rows; 3 × 58.8 falls just short of page 3 in floating point.
    const stride = 54 + (18 + 90) / 22.5;
    const lines = layoutLines(elements).map((l) => (l.element === 7 ? { ...l, row: 3 * stride } : { ...l, row: 2 * stride + l.row }));
    const frames = columnFrames(elements, lines, 60, stride);
    expect(frames.map((f) => f.row)).toEqual([2 * stride + 2, 2 * stride + 2, 3 * stride, 3 * stride]);
  });

  it('gives a section without lines no frames', () => {
    const empty = doc('S', 'C', 'E');
    expect(columnFrames(empty, layoutLines(empty))).toEqual([]);
  });
});
