import { describe, expect, it } from 'vitest';
import { caretOf, cursorAt, tokens } from './cursorFixtures';

const fresh = ['S', 'c:', 'C', 'c:', 'E'];

describe('inserting a section', () => {
  it('goes after the caret element, and after the end of the section the caret is in', () => {
    const cursor = cursorAt(['h:INT. PARK', 'a:X'], 1, 1, [0, 0]);
    cursor.insertColumnSection();
    expect(tokens(cursor.elements)).toEqual(['h:INT. PARK', 'a:X', ...fresh]);
    expect([caretOf(cursor), cursor.anchor]).toEqual([[3, 0], undefined]);
    cursor.insertColumnSection();
    expect(tokens(cursor.elements)).toEqual(['h:INT. PARK', 'a:X', ...fresh, ...fresh]);
    expect(caretOf(cursor)).toEqual([8, 0]);
  });

  it('follows an unterminated section at the document end rather than nesting in it', () => {
    const cursor = cursorAt(['S', 'c:A', 'C', 'c:B'], 1);
    cursor.insertColumnSection();
    expect(tokens(cursor.elements)).toEqual(['S', 'c:A', 'C', 'c:B', ...fresh]);
    expect(caretOf(cursor)).toEqual([5, 0]);
  });
});

describe('where the caret stands', () => {
  const elements = ['h:INT. PARK', 'a:X', 'S', 'c:A', 'C', 'c:B', 'E'];
  it.each([
    [1, undefined],
    [2, 'marker'],
    [3, 'left'],
    [4, 'marker'],
    [5, 'right'],
    [6, 'marker'],
  ])('element %i: %s', (index, expected) => {
    const location = cursorAt(elements).columnLocationOf(index);
    if (expected === undefined) return expect(location).toBeUndefined();
    expect(location?.side ?? 'marker').toBe(expected);
    expect(location?.region).toEqual({ startIndex: 2, sepIndex: 4, endIndex: 6 });
  });

  it('counts a marker as inside the section', () => {
    const cursor = cursorAt(['a:X', 'S', 'c:A', 'C', 'c:B', 'E'], 1);
    expect(cursor.isInColumnSection).toBe(true);
    cursor.move(cursor.caret);
    expect(caretOf(cursor)).toEqual([2, 0]);
  });
});

describe('moving between the columns', () => {
  it('goes right, then out below; left from the left column also leaves', () => {
    const elements = ['a:X', 'S', 'c:ANN', 'C', 'c:BOB', 'E'];
    const cursor = cursorAt(elements, 2, 2, [0, 0]);
    cursor.columnRight();
    expect([caretOf(cursor), cursor.anchor]).toEqual([[4, 0], undefined]);
    cursor.columnLeft();
    expect(caretOf(cursor)).toEqual([2, 0]);
    cursor.columnRight();
    cursor.columnRight();
    expect(tokens(cursor.elements)).toEqual([...elements, 'a:']);
    expect(caretOf(cursor)).toEqual([6, 0]);

    const fromLeft = cursorAt(elements, 2);
    fromLeft.columnLeft();
    expect(caretOf(fromLeft)).toEqual([6, 0]);
  });

  it('does nothing outside a section', () => {
    const cursor = cursorAt(['a:X', 'S', 'c:A', 'C', 'c:B', 'E'], 0, 1, [0, 0]);
    cursor.columnRight();
    cursor.columnLeft();
    cursor.exitColumnSection();
    expect([tokens(cursor.elements).length, caretOf(cursor), cursor.anchor !== undefined]).toEqual([6, [0, 1], true]);
  });
});

describe('leaving a section below', () => {
  it.each([
    ['dissolves a one-sided section into its column', ['h:H', 'S', 'c:A', 'd:Hi.', 'C', 'c:', 'E'], 2, ['h:H', 'c:A', 'd:Hi.', 'a:'], [3, 0]],
    ['reuses the empty action after a dissolved section', ['h:H', 'S', 'c:A', 'd:Hi.', 'C', 'c:', 'E', 'a:'], 5, ['h:H', 'c:A', 'd:Hi.', 'a:'], [3, 0]],
    ['dissolves into the right column when only it holds text', ['S', 'c:', 'C', 'a: ', 'c:B', 'E', 'a:z'], 1, ['c:B', 'a:', 'a:z'], [1, 0]],
    ['keeps a two-sided section, adding an empty action below', ['S', 'c:A', 'C', 'c:B', 'E', 'a:after'], 3, ['S', 'c:A', 'C', 'c:B', 'E', 'a:', 'a:after'], [5, 0]],
    ['keeps a two-sided section, reusing the empty action below', ['S', 'c:A', 'C', 'c:B', 'E', 'a:'], 1, ['S', 'c:A', 'C', 'c:B', 'E', 'a:'], [5, 0]],
    ['adds an action when the element below is empty but not an action', ['S', 'c:A', 'C', 'c:B', 'E', 'c:'], 1, ['S', 'c:A', 'C', 'c:B', 'E', 'a:', 'c:'], [5, 0]],
    ['removes a fresh section, caret in an empty action where it stood', ['h:H', ...fresh, 'h:NEXT'], 2, ['h:H', 'a:', 'h:NEXT'], [1, 0]],
    ['leaves an unterminated two-sided section at the document end', ['S', 'c:A', 'C', 'c:B'], 3, ['S', 'c:A', 'C', 'c:B', 'a:'], [4, 0]],
  ] as const)('%s', (_, elements, index, after, caretAfter) => {
    const cursor = cursorAt([...elements], index, 0, [0, 0]);
    cursor.exitColumnSection();
    expect(tokens(cursor.elements)).toEqual(after);
    expect([caretOf(cursor), cursor.anchor]).toEqual([caretAfter, undefined]);
  });

  it('leaves the section of a given element', () => {
    const cursor = cursorAt(['a:X', 'S', 'c:A', 'C', 'c:B', 'E'], 0);
    cursor.exitColumnSectionAt(5);
    expect(caretOf(cursor)).toEqual([6, 0]);
  });
});

describe('Backspace beside a marker', () => {
  it.each([
    ['removes a fresh section, caret at what followed', ['h:H', ...fresh, 'a:next'], [2, 0], true, ['h:H', 'a:next'], [1, 0]],
    ['removes a fresh section from the right column', ['h:H', ...fresh, 'a:next'], [4, 0], true, ['h:H', 'a:next'], [1, 0]],
    ['removes a fresh section that ended the document, caret at the last element', ['h:H', ...fresh], [2, 0], true, ['h:H'], [0, 0]],
    ['leaves one empty action when the section was everything', fresh, [1, 0], true, ['a:'], [0, 0]],
    ['changes nothing when one element holds a space', ['h:H', 'S', 'c:', 'C', 'c: ', 'E'], [2, 0], false, ['h:H', 'S', 'c:', 'C', 'c: ', 'E'], [2, 0]],
    ['changes nothing in an unterminated section whose last element holds text', ['h:H', 'S', 'c:', 'C', 'd:Hello'], [2, 0], false, ['h:H', 'S', 'c:', 'C', 'd:Hello'], [2, 0]],
  ] as const)('%s', (_, elements, [index, offset], changed, after, caretAfter) => {
    const cursor = cursorAt([...elements], index, offset);
    expect(cursor.deleteBackward()).toBe(changed);
    expect(tokens(cursor.elements)).toEqual(after);
    expect(caretOf(cursor)).toEqual(caretAfter);
  });

  it('finds no empty section with the caret on a marker or outside', () => {
    expect(cursorAt(['a:x', ...fresh], 1).enclosingEmptyColumnSection()).toBeUndefined();
    expect(cursorAt(['a:x', ...fresh], 0).enclosingEmptyColumnSection()).toBeUndefined();
    expect(cursorAt(['a:x', ...fresh], 2).enclosingEmptyColumnSection()).toEqual({ startIndex: 1, sepIndex: 3, endIndex: 5 });
  });
});

describe('repairing markers', () => {
  it.each([
    ['reports false when every marker belongs to a section', ['S', 'c:A', 'C', 'c:B', 'E'], [1, 1], false, ['S', 'c:A', 'C', 'c:B', 'E'], [1, 1]],
    ['keeps the caret in its text', ['a:ab', 'C', 'E', 'a:cd'], [3, 1], true, ['a:ab', 'a:cd'], [1, 1]],
    ['moves a caret on a removed marker to the start of what took its place', ['a:ab', 'C', 'a:cd'], [1, 3], true, ['a:ab', 'a:cd'], [1, 0]],
    ['leaves one empty action when only strays were there', ['C', 'E'], [1, 0], true, ['a:'], [0, 0]],
  ] as const)('%s', (_, elements, [index, offset], changed, after, caretAfter) => {
    const cursor = cursorAt([...elements], index, offset, [0, 0]);
    expect(cursor.repairColumns()).toBe(changed);
    expect(tokens(cursor.elements)).toEqual(after);
    expect(caretOf(cursor)).toEqual(caretAfter);
    if (changed) expect(cursor.anchor).toBeUndefined();
  });
});
