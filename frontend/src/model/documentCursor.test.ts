import { describe, expect, it } from 'vitest';
import { caretOf, cursorAt, doc, tokens } from './cursorFixtures';
import { DocumentCursor } from './documentCursor';
import { ElementPosition } from './elements';
import { nextWordEnd, previousWordStart, wordRangeAt } from './words';

const section = ['S', 'c:A', 'C', 'c:B', 'E'];

describe('building a cursor', () => {
  it.each([
    ['an empty list', [], 0, 0, ['h:'], [0, 0]],
    ['an index past the end', ['a:one', 'a:two', 'a:three'], 99, 0, ['a:one', 'a:two', 'a:three'], [2, 0]],
    ['a negative offset', ['a:one'], 0, -4, ['a:one'], [0, 0]],
    ['an offset past the text', ['a:one'], 0, 40, ['a:one'], [0, 3]],
    ['a fractional index and offset', ['a:one', 'a:two'], 1.7, 2.2, ['a:one', 'a:two'], [1, 2]],
  ] as const)('clamps %s', (_, elements, index, offset, expected, caret) => {
    const cursor = DocumentCursor.fromDocument(doc(...elements), index, offset);
    expect(tokens(cursor.elements)).toEqual(expected);
    expect(caretOf(cursor)).toEqual(caret);
    expect(cursor.anchor).toBeUndefined();
  });

  it.each([
    ['an index past the list', new ElementPosition(9, 1), new ElementPosition(2, 1)],
    ['an offset past its text', new ElementPosition(0, 50), new ElementPosition(0, 3)],
    ['a negative index', new ElementPosition(-3, 2), new ElementPosition(0, 2)],
  ])('clamps an anchor with %s, so a selection never reads past the list', (_, anchor, expected) => {
    const cursor = DocumentCursor.fromDocument(doc('a:one', 'a:two', 'a:three'), 1, 0, anchor);
    expect(cursor.anchor).toEqual(expected);
    expect(() => cursor.selectedText).not.toThrow();
  });

  it('splits the focused element at the caret and reports before and after', () => {
    const cursor = cursorAt(['h:INT. PARK', 'a:He waits.', 'c:BOB'], 1, 3);
    expect([cursor.left, cursor.right, cursor.kind, cursor.focusedText]).toEqual(['He ', 'waits.', 'action', 'He waits.']);
    expect(tokens(cursor.before)).toEqual(['h:INT. PARK']);
    expect(tokens(cursor.after)).toEqual(['c:BOB']);
  });
});

describe('elements are shared values', () => {
  it('keeps the identity of every element that did not change', () => {
    const input = doc('h:INT. PARK', 'a:He waits.', 'c:BOB', 'd:Hi.');
    const cursor = DocumentCursor.fromDocument(input, 1, 2);
    const first = cursor.elements;
    expect(first).toEqual(input);
    first.forEach((element, i) => expect(element).toBe(input[i]));
    expect(cursor.elements[1]).toBe(first[1]);

    cursor.insert('x');
    cursor.move(new ElementPosition(3, 0));
    const second = cursor.elements;
    expect(second[1].text).toBe('Hex waits.');
    expect(second[1]).toBe(cursor.elements[1]);
    [0, 2, 3].forEach((i) => expect(second[i]).toBe(input[i]));
  });

  it('answers one array until the document changes, and leaves an answered array as it was', () => {
    const cursor = cursorAt(['a:one', 'a:two', 'a:three']);
    const first = cursor.elements;
    expect(cursor.elements).toBe(first);
    cursor.move(new ElementPosition(2, 1));
    cursor.moveWordLeft();
    expect(cursor.elements).toBe(first);
    cursor.insert('x');
    const typed = cursor.elements;
    expect(typed).not.toBe(first);
    expect(cursor.elements).toBe(typed);
    cursor.splitLine();
    cursor.move(new ElementPosition(0, 0));
    expect(tokens(cursor.elements)).toEqual(['a:one', 'a:two', 'a:x', 'a:three']);
    expect(tokens(typed)).toEqual(['a:one', 'a:two', 'a:xthree']);
    expect(tokens(first)).toEqual(['a:one', 'a:two', 'a:three']);
    expect(Object.isFrozen(cursor.elements[2])).toBe(true);
  });

  it('answers a clone and an undo copy their own arrays of the same elements', () => {
    const cursor = cursorAt(['a:one', 'a:two'], 1, 3);
    const before = cursor.elements;
    const copy = cursor.clone();
    cursor.insert('!');
    expect(tokens(copy.elements)).toEqual(['a:one', 'a:two']);
    expect(copy.elements[1]).toBe(before[1]);
    expect(tokens(cursor.elements)).toEqual(['a:one', 'a:two!']);
  });

  it('keeps a clone independent of the cursor it came from, both ways', () => {
    const cursor = cursorAt(['a:one', 'a:two', 'a:three'], 1, 3);
    const copy = cursor.clone();
    cursor.insert('!');
    cursor.splitLine();
    copy.deleteBackward();
    copy.move(new ElementPosition(2, 0));
    copy.deleteBackward();
    expect(tokens(cursor.elements)).toEqual(['a:one', 'a:two!', 'a:', 'a:three']);
    expect(tokens(copy.elements)).toEqual(['a:one', 'a:twthree']);
  });
});

describe('stepping by code point', () => {
  it('reports false at the document start and collapses a selection to its start without moving further', () => {
    const cursor = cursorAt(['a:Hello']);
    expect(cursor.stepLeft()).toBe(false);
    expect(caretOf(cursor)).toEqual([0, 0]);

    const selected = cursorAt(['a:Hello'], 0, 4, [0, 1]);
    expect(selected.moveLeft()).toBe(true);
    expect([caretOf(selected), selected.anchor]).toEqual([[0, 1], undefined]);
    const forward = cursorAt(['a:Hello', 'a:x'], 0, 1, [1, 1]);
    expect(forward.moveRight()).toBe(true);
    expect(caretOf(forward)).toEqual([1, 1]);
  });

  it('steps over a character outside the Basic Multilingual Plane as one', () => {
    const cursor = cursorAt(['a:a😀b'], 0, 1);
    expect(cursor.stepRight()).toBe(true);
    expect([cursor.caretOffset, cursor.left, cursor.right]).toEqual([2, 'a😀', 'b']);
    cursor.stepLeft();
    expect([cursor.caretOffset, cursor.left]).toEqual([1, 'a']);
  });

  it('crosses into the neighbouring elements', () => {
    const cursor = cursorAt(['a:ab', 'a:cd'], 0, 2);
    expect(cursor.stepRight()).toBe(true);
    expect(caretOf(cursor)).toEqual([1, 0]);
    expect(cursor.stepLeft()).toBe(true);
    expect(caretOf(cursor)).toEqual([0, 2]);
  });

  it.each([
    ['right onto a start marker', ['a:X', 'S', 'c:A'], [0, 1], 'right', [2, 0], true],
    ['left onto a start marker', ['a:X', 'S', 'c:A'], [2, 0], 'left', [0, 1], true],
    ['right over a run of markers', ['c:A', 'E', 'S', 'c:B'], [0, 1], 'right', [3, 0], true],
    ['left over a run of markers', ['c:A', 'E', 'S', 'c:B'], [3, 0], 'left', [0, 1], true],
    ['right onto a final end marker', ['a:X', ...section], [4, 1], 'right', [4, 1], false],
    ['left onto a first start marker', section, [1, 0], 'left', [1, 0], false],
  ] as const)('skips markers stepping %s', (_, elements, [index, offset], direction, expected, result) => {
    const cursor = cursorAt([...elements], index, offset);
    expect(direction === 'right' ? cursor.stepRight() : cursor.stepLeft()).toBe(result);
    expect(caretOf(cursor)).toEqual(expected);
  });

  it('moves to the document ends off the markers there', () => {
    const cursor = cursorAt(['a:X', ...section], 1);
    cursor.moveToDocumentEnd();
    expect(caretOf(cursor)).toEqual([4, 1]);
    const leading = cursorAt([...section, 'a:Y'], 5);
    leading.moveToDocumentStart();
    expect(caretOf(leading)).toEqual([1, 0]);
  });

  it('places the caret off a marker, also when the position lies past the list', () => {
    const cursor = cursorAt(['a:X', ...section]);
    cursor.move(new ElementPosition(3, 0));
    expect(caretOf(cursor)).toEqual([4, 0]);
    cursor.move(new ElementPosition(40, 0));
    expect(caretOf(cursor)).toEqual([4, 1]);
  });
});

describe('words', () => {
  it.each([
    ['Hello, world', 12, 7, 12],
    ['Hello, world', 7, 0, 12],
    ['Hello, world', 5, 0, 12],
    ['naïve café 42', 0, 0, 5],
    ['naïve café 42', 10, 6, 13],
    ['Привет, мир', 11, 8, 11],
    ['snake_case', 10, 6, 10],
    ['a😀b', 3, 2, 3],
    ['', 5, 0, 0],
  ])('in %j from %i: previous start %i, next end %i', (text, offset, start, end) => {
    expect(previousWordStart(offset, text)).toBe(start);
    expect(nextWordEnd(offset, text)).toBe(end);
  });

  it.each([
    ['Hello, world', 5, 0, 5],
    ['Hello, world', 6, 6, 6],
    ['Hello, world', 8, 7, 12],
    ['Hello, world', 0, 0, 5],
    ['naïve café 42', 11, 11, 13],
  ])('the word of %j at %i is %i..%i', (text, offset, start, end) => {
    expect(wordRangeAt(text, offset)).toEqual({ start, end });
  });

  it('moves by word inside an element and across elements at its edges', () => {
    const cursor = cursorAt(['a:Hello, world', 'a:next'], 0, 12);
    cursor.moveWordLeft();
    expect(cursor.caretOffset).toBe(7);
    cursor.moveWordLeft();
    expect(cursor.caretOffset).toBe(0);
    cursor.move(new ElementPosition(0, 5));
    cursor.moveWordRight();
    expect(cursor.caretOffset).toBe(12);
    cursor.moveWordRight();
    expect(caretOf(cursor)).toEqual([1, 0]);
    cursor.moveWordLeft();
    expect(caretOf(cursor)).toEqual([0, 12]);
  });

  it('selects the word at a position, or nothing between words', () => {
    const cursor = cursorAt(['a:Hello, world']);
    cursor.selectWord(new ElementPosition(0, 5));
    expect([cursor.selectedText, caretOf(cursor)]).toEqual(['Hello', [0, 5]]);
    cursor.selectWord(new ElementPosition(0, 6));
    expect([cursor.hasSelection, cursor.anchor, caretOf(cursor)]).toEqual([false, undefined, [0, 6]]);
  });
});

describe('selection', () => {
  it('extends from the caret and keeps the anchor while extending', () => {
    const cursor = cursorAt(['h:INT. HOUSE', 'a:He waits.'], 0, 5);
    cursor.extendToLineEnd();
    cursor.extendRight();
    cursor.extendWordRight();
    expect(cursor.anchor).toEqual(new ElementPosition(0, 5));
    expect(cursor.selectedText).toBe('HOUSE\nHe');
    cursor.extend(new ElementPosition(0, 0));
    expect(cursor.selectedText).toBe('INT. ');
    cursor.collapse();
    expect(cursor.hasSelection).toBe(false);
  });

  it('is no selection while the anchor equals the caret', () => {
    const cursor = cursorAt(['a:abc'], 0, 2, [0, 2]);
    expect([cursor.hasSelection, cursor.selectionRange, cursor.selectedText]).toEqual([false, undefined, '']);
    expect(cursor.anchor).toBeDefined();
  });

  it('selects all with the anchor at the start even when a marker stands there', () => {
    const cursor = cursorAt([...section, 'a:after']);
    cursor.selectAll();
    expect(cursor.anchor).toEqual(new ElementPosition(0, 0));
    expect(caretOf(cursor)).toEqual([5, 5]);
    expect(cursor.selectedText).toBe(['/* COLUMNS */', 'A', '/* COLUMN */', 'B', '/* END COLUMNS */', 'after'].join('\n'));
  });

  it('selects the focused element', () => {
    const cursor = cursorAt(['a:one', 'a:two words'], 1, 4);
    cursor.selectLine();
    expect([cursor.selectedText, caretOf(cursor)]).toEqual(['two words', [1, 9]]);
  });

  it.each([
    ['a whole section keeps its markers', ['a:x', ...section, 'a:y'], [0, 0], [6, 1], 'x\n/* COLUMNS */\nA\n/* COLUMN */\nB\n/* END COLUMNS */\ny'],
    ['a section cut in part loses them', ['a:x', ...section, 'a:y'], [0, 0], [4, 1], 'x\nA\nB'],
    ['astral offsets count one', ['a:😀ab', 'a:c😀d'], [0, 1], [1, 2], 'ab\nc😀'],
  ] as const)('copies text where %s', (_, elements, anchor, caret, expected) => {
    const cursor = cursorAt([...elements], caret[0], caret[1], [...anchor]);
    expect(cursor.selectedText).toBe(expected);
  });
});
