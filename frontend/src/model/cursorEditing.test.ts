import { describe, expect, it } from 'vitest';
import { caretOf, cursorAt, tokens } from './cursorFixtures';
import { ElementPosition } from './elements';

const section = ['S', 'c:A', 'C', 'c:B', 'E'];

type Case = readonly [name: string, elements: readonly string[], caret: readonly [number, number], changed: boolean, after: readonly string[], caretAfter: readonly [number, number]];

function runDelete(cases: readonly Case[], forward: boolean) {
  it.each(cases)('%s', (_, elements, [index, offset], changed, after, caretAfter) => {
    const cursor = cursorAt([...elements], index, offset, [0, 0]);
    expect(forward ? cursor.deleteForward() : cursor.deleteBackward()).toBe(changed);
    expect(tokens(cursor.elements)).toEqual(after);
    expect(caretOf(cursor)).toEqual(caretAfter);
    expect(cursor.anchor).toBeUndefined();
  });
}

describe('deleteBackward', () => {
  runDelete(
    [
      ['removes the code point before the caret', ['a:abc'], [0, 2], true, ['a:ac'], [0, 1]],
      ['removes a character outside the BMP whole', ['a:x😀'], [0, 2], true, ['a:x'], [0, 1]],
      ['removes only a combining accent', ['a:cafe\u0301'], [0, 5], true, ['a:cafe'], [0, 4]],
      ['merges into the previous element, which keeps its kind', ['h:INT. HOUSE', 'a:He waits.'], [1, 0], true, ['h:INT. HOUSEHe waits.'], [0, 10]],
      ['does nothing at the document start', ['a:abc'], [0, 0], false, ['a:abc'], [0, 0]],
      ['does nothing just below an end marker', ['a:x', ...section, 'a:after'], [6, 0], false, ['a:x', ...section, 'a:after'], [6, 0]],
      ['does nothing in a section holding text', ['a:x', ...section], [2, 0], false, ['a:x', ...section], [2, 0]],
      ['never merges a marker the caret stands on into the element above', ['a:x', 'C', 'a:y'], [1, 0], false, ['a:x', 'C', 'a:y'], [1, 0]],
    ],
    false,
  );
});

describe('deleteForward', () => {
  runDelete(
    [
      ['removes the code point after the caret', ['a:abc'], [0, 1], true, ['a:ac'], [0, 1]],
      ['removes a character outside the BMP whole', ['a:😀x'], [0, 0], true, ['a:x'], [0, 0]],
      ['merges the next element in, keeping the focused kind', ['c:BOB', 'd:Hi.'], [0, 3], true, ['c:BOBHi.'], [0, 3]],
      ['does nothing at the document end', ['a:abc'], [0, 3], false, ['a:abc'], [0, 3]],
      ['does nothing just above a start marker', ['a:x', ...section], [0, 1], false, ['a:x', ...section], [0, 1]],
      ['never merges into a marker the caret stands on', ['a:x', 'C', 'a:y'], [1, 12], false, ['a:x', 'C', 'a:y'], [1, 12]],
    ],
    true,
  );
});

describe('deleteWordBackward', () => {
  it.each([
    ['cuts back to the word start', ['a:Hello, world'], [0, 7], ['a:world'], [0, 0]],
    ['cuts the word before the caret', ['a:Hello, world'], [0, 12], ['a:Hello, '], [0, 7]],
    ['acts as deleteBackward at offset 0', ['a:one', 'a:two'], [1, 0], ['a:onetwo'], [0, 3]],
  ] as const)('%s', (_, elements, [index, offset], after, caretAfter) => {
    const cursor = cursorAt([...elements], index, offset);
    expect(cursor.deleteWordBackward()).toBe(true);
    expect(tokens(cursor.elements)).toEqual(after);
    expect(caretOf(cursor)).toEqual(caretAfter);
  });
});

describe('splitLine', () => {
  it.each([
    ['keeps the space in the new element', ['a:Hello world'], [0, 5], ['a:Hello', 'a: world']],
    ['opens dialogue after a cue', ['c:JOHN'], [0, 4], ['c:JOHN', 'd:']],
    ['opens a scene heading after a transition', ['t:CUT TO:'], [0, 7], ['t:CUT TO:', 'h:']],
    ['leaves an empty element of the old kind above at offset 0', ['c:JOHN'], [0, 0], ['c:', 'd:JOHN']],
  ] as const)('%s', (_, elements, [index, offset], after) => {
    const cursor = cursorAt([...elements], index, offset, [0, 0]);
    cursor.splitLine();
    expect(tokens(cursor.elements)).toEqual(after);
    expect([caretOf(cursor), cursor.anchor]).toEqual([[index + 1, 0], undefined]);
  });
});

describe('openElementAtCaret', () => {
  it.each([
    ['in the middle, trimming both halves', 2, ['d:I', 'p:()', 'd:think so.'], [1, 1]],
    ['at offset 0, leaving no empty element above', 0, ['p:()', 'd:I think so.'], [0, 1]],
    ['at the end, leaving no empty element below', 11, ['d:I think so.', 'p:()'], [1, 1]],
  ] as const)('opens a parenthetical %s', (_, offset, after, caretAfter) => {
    const cursor = cursorAt(['h:INT. ROOM', 'd:I think so.'], 1, offset);
    cursor.openElementAtCaret('parenthetical', '(', ')');
    expect(tokens(cursor.elements)).toEqual(['h:INT. ROOM', ...after]);
    expect(caretOf(cursor)).toEqual([caretAfter[0] + 1, caretAfter[1]]);
  });
});

describe('setKind and replaceFocusedText', () => {
  it.each([
    ['character', 'a:john (v.o.)', 4, 'c:JOHN (V.O.)', 4],
    ['scene-heading', 'a:straße', 6, 'h:STRASSE', 7],
    ['transition', 'a:ß', 1, 't:SS', 2],
    ['action', 'c:john', 2, 'a:john', 2],
    ['dialogue', 'a:Wait.', 0, 'd:Wait.', 0],
  ] as const)('setKind(%j) turns %j into %j, caret between the same halves', (kind, before, offset, after, caretAfter) => {
    const cursor = cursorAt(['h:INT. ROOM', before], 1, offset, [0, 2]);
    cursor.setKind(kind);
    expect(tokens(cursor.elements)).toEqual(['h:INT. ROOM', after]);
    expect(cursor.caretOffset).toBe(caretAfter);
    expect(cursor.anchor).toEqual(new ElementPosition(0, 2));
  });

  it('replaces the focused text with the caret at its end and the kind unchanged', () => {
    const cursor = cursorAt(['c:JO'], 0, 1, [0, 0]);
    cursor.replaceFocusedText('JOHN');
    expect([tokens(cursor.elements), caretOf(cursor), cursor.anchor]).toEqual([['c:JOHN'], [0, 4], undefined]);
  });
});

describe('deleteSelection', () => {
  it.each([
    [
      'joins the first and last selected elements',
      ['h:INT. HOUSE', 'a:Hello there', 'c:BOB', 'd:Hi'],
      [1, 6],
      [3, 1],
      ['h:INT. HOUSE', 'a:Hello i'],
      [1, 6],
    ],
    ['deletes inside one element', ['a:Hello there'], [0, 1], [0, 5], ['a:H there'], [0, 1]],
    ['deletes only the text inside one column', ['a:x', 'S', 'c:ANN', 'd:Hi there', 'C', 'c:B', 'E'], [2, 1], [3, 3], ['a:x', 'S', 'c:Athere', 'C', 'c:B', 'E'], [2, 1]],
    ['removes a section cut across its columns, leaving one empty action', ['a:x', 'S', 'c:ANN', 'C', 'c:BOB', 'E', 'a:y'], [2, 1], [4, 1], ['a:x', 'a:', 'a:y'], [1, 0]],
    ['removes a section it reaches into from outside, keeping the outside head', ['a:xyz', 'S', 'c:ANN', 'C', 'c:BOB', 'E'], [0, 1], [2, 1], ['a:x'], [0, 1]],
    ['takes the end kind when only the tail is kept', ['S', 'c:ANN', 'C', 'c:BOB', 'E', 'd:tail'], [1, 1], [5, 2], ['d:il'], [0, 0]],
    ['copes with an anchor past the focused text', ['a:abc', 'a:de'], [0, 1], [1, 9], ['a:a'], [0, 1]],
  ] as const)('%s', (_, elements, anchor, caret, after, caretAfter) => {
    const cursor = cursorAt([...elements], caret[0], caret[1], [...anchor]);
    expect(cursor.deleteSelection()).toBe(true);
    expect(tokens(cursor.elements)).toEqual(after);
    expect([caretOf(cursor), cursor.anchor]).toEqual([caretAfter, undefined]);
  });

  it('reports false and changes nothing without a selection', () => {
    const cursor = cursorAt(['a:abc'], 0, 1, [0, 1]);
    expect(cursor.deleteSelection()).toBe(false);
    expect([tokens(cursor.elements), caretOf(cursor)]).toEqual([['a:abc'], [0, 1]]);
  });
});

describe('insertMultiline', () => {
  const pastedSection = '/* COLUMNS */\nANN\n/* COLUMN */\nBOB\n/* END COLUMNS */';
  it.each([
    ['splits at every kind of line break', ['a:'], [0, 0], 'a\r\nb\n\nc', ['a:a', 'a:b', 'a:', 'a:c'], [3, 1]],
    ['gives each new line the kind Enter creates', ['c:'], [0, 0], 'a\r\nb\n\nc', ['c:a', 'd:b', 'a:', 'a:c'], [3, 1]],
    ['puts the text after the caret behind the last line', ['a:xy'], [0, 1], 'a\u2028b', ['a:xa', 'a:by'], [1, 1]],
    ['inserts one line into the element', ['a:xy'], [0, 1], 'ab', ['a:xaby'], [0, 3]],
    ['keeps a complete section outside any section, markers on their own', ['a:xy'], [0, 1], pastedSection, ['a:x', 'S', 'a:ANN', 'C', 'a:BOB', 'E', 'a:y'], [6, 0]],
    ['drops the markers of a section pasted inside one', ['a:x', 'S', 'c:A', 'C', 'c:B', 'E'], [2, 1], pastedSection, ['a:x', 'S', 'c:AANN', 'd:BOB', 'C', 'c:B', 'E'], [3, 3]],
    ['drops stray marker lines of the text', ['a:'], [0, 0], 'a\n/* COLUMN */\nb', ['a:a', 'a:b'], [1, 1]],
    ['removes a stray marker left in the document, caret keeping its place', ['a:ab', 'C', 'a:cd'], [2, 1], 'x\ny', ['a:ab', 'a:cx', 'a:yd'], [2, 1]],
  ] as const)('%s', (_, elements, [index, offset], text, after, caretAfter) => {
    const cursor = cursorAt([...elements], index, offset);
    cursor.insertMultiline(text);
    expect(tokens(cursor.elements)).toEqual(after);
    expect(caretOf(cursor)).toEqual(caretAfter);
  });

  it('replaces the selection', () => {
    const cursor = cursorAt(['a:Hello there', 'a:friend'], 1, 3, [0, 5]);
    cursor.insertMultiline(',\nmy');
    expect([tokens(cursor.elements), caretOf(cursor), cursor.anchor]).toEqual([['a:Hello,', 'a:myend'], [1, 2], undefined]);
  });

  it('inserts typed text unchanged, without splitting or upper-casing', () => {
    const cursor = cursorAt(['c:'], 0, 0, [0, 0]);
    cursor.insert('bo\nb');
    cursor.insert('😀');
    expect([tokens(cursor.elements), cursor.caretOffset, cursor.anchor]).toEqual([['c:bo\nb😀'], 5, undefined]);
  });
});
