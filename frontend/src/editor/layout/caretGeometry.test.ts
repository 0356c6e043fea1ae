import { describe, expect, it } from 'vitest';
import { doc } from '../../model/cursorFixtures';
import { ElementPosition } from '../../model/elements';
import {
  caretBox,
  columnExitAtPoint,
  lineColumnOf,
  positionAbove,
  positionAtLineColumn,
  positionAtPoint,
  positionBelow,
  type GridMetrics,
} from './caretGeometry';
import { columnFrames, layoutLines } from './gridLayout';
import { paginate } from './pagination';

/** Round figures: column c starts at x 100 + 10c, row r at y 20 + 20r. */
const metrics: GridMetrics = { leftInset: 100, topInset: 20, charWidth: 10, lineHeight: 20 };
const at = (element: number, offset: number) => new ElementPosition(element, offset);
const pair = (p: ElementPosition) => [p.element, p.offset];
/** The pixel point of grid (row, column). */
const point = (row: number, column: number): [number, number] => [100 + column * 10, 20 + row * 20];

describe('caret box and line columns', () => {
  const a60 = 'a'.repeat(60);
  const lines = layoutLines(doc('h:', `a:${a60} bc`, 'c:BOB', `a:${a60} `));

  it.each([
    ['an empty element, at its indent on its row', at(0, 0), [0, 0], { x: 100, y: 20, height: 20 }],
    ['the dropped space of a wrap, at the end of the first line', at(1, 60), [1, 60], { x: 700, y: 60, height: 20 }],
    ['just past the dropped space, at the start of the next line', at(1, 61), [2, 0], { x: 100, y: 80, height: 20 }],
    ['a cue, from its indent', at(2, 2), [3, 2], { x: 340, y: 120, height: 20 }],
    ['a space ending the text at a wrap point, one cell past the line', at(3, 61), [4, 61], { x: 710, y: 160, height: 20 }],
  ])('%s', (_name, position, lineColumn, box) => {
    const found = lineColumnOf(position, lines);
    expect([found.line, found.column]).toEqual(lineColumn);
    expect(caretBox(position, lines, metrics)).toEqual(box);
  });

  it('answers line 0 and the offset for an element without lines', () => {
    expect(lineColumnOf(at(9, 4), lines)).toEqual({ line: 0, column: 4 });
  });

  it('clamps line and column to the lines', () => {
    expect(pair(positionAtLineColumn(-3, 5, lines))).toEqual([0, 0]);
    expect(pair(positionAtLineColumn(99, 99, lines))).toEqual([3, 60]);
    expect(pair(positionAtLineColumn(2, -1, lines))).toEqual([1, 61]);
  });
});

describe('Up and Down', () => {
  // Rows: action at 0, dialogue at 2 (indent 10), cue BOB at 4 (indent 22).
  const lines = layoutLines(doc('a:Bob crosses the room.', 'd:Hello there, friend.', 'c:BOB'));

  it.each([
    ['Up from the first line goes to the start of the script', 'up', at(0, 7), [0, 0]],
    ['Down from the last line goes to the end of the script', 'down', at(2, 1), [2, 3]],
    ['the column is counted in code points, not cells', 'down', at(0, 10), [1, 10]],
    ['a short line clamps the column', 'down', at(1, 10), [2, 3]],
    ['no goal column: the next step starts from the clamped one', 'up', at(2, 3), [1, 3]],
  ])('%s', (_name, direction, from, expected) => {
    const move = direction === 'up' ? positionAbove : positionBelow;
    expect(pair(move(from, lines))).toEqual(expected);
  });

  it('steps from the left side of a section to the right side', () => {
    const section = layoutLines(doc('S', 'c:A', 'd:left', 'C', 'c:B', 'd:right', 'E'));
    expect(pair(positionBelow(at(2, 2), section))).toEqual([4, 1]);
    expect(pair(positionAbove(at(4, 0), section))).toEqual([2, 0]);
  });
});

describe('positionAtPoint', () => {
  // Rows: action "Bob waits." at 0, cue BOB at 2 (indent 22), dialogue "Hi." at 3 (indent 10).
  const lines = layoutLines(doc('a:Bob waits.', 'c:BOB', 'd:Hi.'));

  it.each([
    ['the lower half of a line stays on it', 0.9, 2.4, [0, 2]],
    ['the right half of a character puts the caret after it', 0.5, 2.5, [0, 3]],
    ['midway in the blank row, the line nearer horizontally', 1.5, 25, [1, 3]],
    ['midway in the blank row on a full tie, the earlier line', 1.5, 16, [0, 10]],
    ['left of a dialogue line, its start', 3.5, 2, [2, 0]],
    ['past the end of a dialogue line, its end', 3.5, 40, [2, 3]],
    ['far below the last line, the nearest line', 30, 11, [2, 1]],
  ])('%s', (_name, row, column, expected) => {
    expect(pair(positionAtPoint(...point(row, column), lines, metrics))).toEqual(expected);
  });
});

describe('column sections under the pointer', () => {
  // Left side rows 2 and 3, right side rows 2, 3 and 4; the section ends the script.
  const elements = doc('a:Before.', 'S', 'c:ANN', 'd:Yes.', 'C', 'c:BOB', 'd:No no no no no no no no no no no no no.', 'E');
  const lines = layoutLines(elements);
  const frames = columnFrames(elements, lines);

  it.each([
    ['the exact middle of the gutter goes to the left side', 3.5, 30, [3, 4]],
    ['the page margin right of the section, the right side', 2.5, 75, [5, 3]],
    ['the margin left of the section, the left side', 3.5, -10, [3, 0]],
    ['below the left side within the section rows, the end of that side', 4.5, 3, [3, 4]],
    ['above the section within half a row, the start of the nearer side', 1.7, 40, [5, 0]],
  ])('%s', (_name, row, column, expected) => {
    expect(pair(positionAtPoint(...point(row, column), lines, metrics, frames))).toEqual(expected);
  });

  it('leaves the section half a row or more below it, not less', () => {
    expect(columnExitAtPoint(...point(5.5, 40), lines, metrics, frames)).toBe(6);
    expect(columnExitAtPoint(...point(5.4, 40), lines, metrics, frames)).toBeUndefined();
    expect(pair(positionAtPoint(...point(5.4, 40), lines, metrics, frames))).toEqual([6, 39]);
    expect(columnExitAtPoint(...point(0.5, 3), lines, metrics, frames)).toBeUndefined();
  });
});

describe('a document that lays out no line', () => {
  const elements = doc('S', 'C', 'E');
  const lines = layoutLines(elements);
  const frames = columnFrames(elements, lines);

  it('keeps every operation answering', () => {
    expect(lines).toEqual([]);
    expect(caretBox(at(1, 0), lines, metrics)).toEqual({ x: 100, y: 20, height: 20 });
    expect(pair(positionAbove(at(1, 0), lines))).toEqual([1, 0]);
    expect(pair(positionBelow(at(1, 0), lines))).toEqual([1, 0]);
    expect(pair(positionAtPoint(300, 300, lines, metrics, frames))).toEqual([0, 0]);
    expect(pair(positionAtLineColumn(0, 0, lines))).toEqual([0, 0]);
    expect(columnExitAtPoint(300, 300, lines, metrics, frames)).toBeUndefined();
  });
});

describe('a speech carried over a page', () => {
  // A cue and twelve dialogue lines on pages of eight rows: the cue and six lines, "(MORE)" on
  // row 7, then the cue again on row 0 of page 2; neither mark is a line the caret can reach.
  const speech = doc('c:BOB', ...Array.from({ length: 12 }, (_, i) => `d:Line ${i + 1}.`));
  const paged = paginate(layoutLines(speech), 8, 2);

  it('moves Down from the last line above "(MORE)" to the first line under the carried cue, and Up back', () => {
    expect(paged.marks.map((mark) => [mark.kind, mark.row])).toEqual([
      ['more', 7],
      ['continued', 10],
    ]);
    expect(pair(positionBelow(at(6, 2), paged.lines))).toEqual([7, 2]);
    expect(pair(positionAbove(at(7, 2), paged.lines))).toEqual([6, 2]);
    expect(caretBox(at(7, 0), paged.lines, metrics).y).toBe(20 + 11 * 20);
  });

  it('puts a click on the carried cue or on "(MORE)" into the nearest line of the speech', () => {
    expect(pair(positionAtPoint(...point(10, 24), paged.lines, metrics))).toEqual([7, 7]);
    expect(pair(positionAtPoint(...point(7, 12), paged.lines, metrics))).toEqual([6, 2]);
  });
});
