import { describe, expect, it } from 'vitest';
import { elementKinds } from './elements';
import {
  elementTypes,
  inchesToColumns,
  indentByKind,
  leftIndentOf,
  lineIndentOf,
  lineWidthsByKind,
  parentheticalInColumn,
} from './elementTypes';

describe('element-type table', () => {
  it('is keyed in kind order and says what Enter and Tab make', () => {
    expect(Object.keys(elementTypes)).toEqual([...elementKinds]);
    const moves = elementKinds.map((k) => [k, elementTypes[k].enter.nextBlockType, elementTypes[k].tab.cyclesTo]);
    expect(moves).toEqual([
      ['scene-heading', 'action', 'transition'],
      ['action', 'action', 'character'],
      ['character', 'dialogue', 'transition'],
      ['dialogue', 'action', 'parenthetical'],
      ['parenthetical', 'dialogue', null],
      ['transition', 'scene-heading', 'action'],
    ]);
  });
});

describe('character-grid geometry', () => {
  it.each([
    ['0', 0],
    ['2.2in', 22],
    ['1in', 10],
    ['1.5in', 15],
    ['1.9in', 19],
    ['in', 0],
    ['wide', 0],
  ])('inchesToColumns(%j) is %i', (text, columns) => {
    expect(inchesToColumns(text)).toBe(columns);
  });

  it('derives the default-width table', () => {
    const widths = lineWidthsByKind();
    const rows = elementKinds.map((k) => [k, leftIndentOf(k), widths[k], indentByKind[k].rightAligned]);
    expect(rows).toEqual([
      ['scene-heading', 0, 60, false],
      ['action', 0, 60, false],
      ['character', 22, 38, false],
      ['dialogue', 10, 35, false],
      ['parenthetical', 16, 25, false],
      ['transition', 0, 60, true],
    ]);
  });

  it('never gives a width below 1', () => {
    const narrow = lineWidthsByKind(10);
    expect(narrow.dialogue).toBe(1);
    expect(narrow.parenthetical).toBe(1);
    expect(narrow.action).toBe(10);
  });

  it('places a right-aligned line at the right edge, never left of its indent', () => {
    expect(lineIndentOf('transition', 7, 60)).toBe(53);
    expect(lineIndentOf('transition', 80, 60)).toBe(0);
    expect(lineIndentOf('character', 7, 60)).toBe(22);
  });

  it('places a parenthetical inside a dialogue column', () => {
    expect(parentheticalInColumn.indent).toBeCloseTo(6 / 35, 12);
    expect(parentheticalInColumn.width).toBeCloseTo(25 / 35, 12);
  });
});
