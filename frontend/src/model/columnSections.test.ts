import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { columnRegions, columnSeparatorMarker, columnsEndMarker, columnsStartMarker, type ColumnRegion } from './columns';
import { columnLocationIn, regionsOfList, type ColumnLocation } from './columnSections';
import { caretOf, cursorAt, tokens } from './cursorFixtures';
import { DocumentCursor } from './documentCursor';
import { ElementPosition, makeElement, type ScriptElement } from './elements';
import { trimWhitespace } from './whitespace';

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

// The plain forward scan over every trimmed text that the section queries stand in for.
function scannedRegions(elements: readonly ScriptElement[]): ColumnRegion[] {
  const texts = elements.map((e) => trimWhitespace(e.text));
  const regions: ColumnRegion[] = [];
  for (let i = 0; i < texts.length; i++) {
    if (texts[i] !== columnsStartMarker) continue;
    let sep = -1;
    let j = i + 1;
    for (; j < texts.length; j++) {
      if (texts[j] === columnsStartMarker || texts[j] === columnsEndMarker) break;
      if (texts[j] === columnSeparatorMarker && sep < 0) sep = j;
    }
    if (sep < 0) continue;
    regions.push({ startIndex: i, sepIndex: sep, endIndex: j });
    i = j;
  }
  return regions;
}

function scannedLocation(elements: readonly ScriptElement[], index: number): ColumnLocation | undefined {
  for (const region of scannedRegions(elements)) {
    if (region.startIndex < index && index < region.sepIndex) return { side: 'left', region };
    if (region.sepIndex < index && index < region.endIndex) return { side: 'right', region };
    if (index === region.startIndex || index === region.sepIndex || index === region.endIndex) return { side: undefined, region };
  }
  return undefined;
}

describe('section queries against the plain forward scan', () => {
  // Marker soups: markers that do not pair up, missing end markers, start markers inside a
  // section, separators before any start, padded markers and texts that only look like one.
  const texts = [
    columnsStartMarker, columnSeparatorMarker, columnsEndMarker, ` ${columnsStartMarker}\t`, `\u3000${columnSeparatorMarker}`,
    `${columnsEndMarker} `, '/* COLUMNS', '/ x', '/', '', ' ', 'MARA', 'She waits.',
  ];
  const element = fc.tuple(fc.constantFrom('action', 'character', 'dialogue'), fc.constantFrom(...texts)).map(
    ([kind, text]) => makeElement(kind as 'action', text),
  );
  const soup = fc.array(element, { minLength: 1, maxLength: 24 });
  // Edits that move the caret, type into the focused element (a marker's text included) and change the list.
  const edit = fc.oneof(
    fc.tuple(fc.constant('move'), fc.nat(30), fc.nat(20)),
    fc.tuple(fc.constant('type'), fc.constantFrom('x', ' ', '/', '*/', 'S')),
    fc.tuple(fc.constant('replace'), fc.constantFrom(...texts)),
    fc.tuple(fc.constant('split')),
    fc.tuple(fc.constant('backspace')),
    fc.tuple(fc.constant('delete')),
    fc.tuple(fc.constant('section')),
    fc.tuple(fc.constant('clone')),
  );

  function apply(cursor: DocumentCursor, [name, a, b]: readonly unknown[]): DocumentCursor {
    if (name === 'move') cursor.focus(new ElementPosition(a as number, b as number));
    else if (name === 'type') cursor.insert(a as string);
    else if (name === 'replace') cursor.replaceFocusedText(a as string);
    else if (name === 'split') cursor.splitLine();
    else if (name === 'backspace') cursor.deleteBackward();
    else if (name === 'delete') cursor.deleteForward();
    else if (name === 'section') cursor.insertColumnSection();
    else return cursor.clone();
    return cursor;
  }

  function expectSameAnswers(cursor: DocumentCursor) {
    const elements = cursor.elements;
    const plain = [...elements];
    // A clone reads its list afresh, with nothing carried over from this cursor's edits.
    expect(cursor.clone().elements).toEqual(plain);
    expect(columnRegions(elements)).toEqual(scannedRegions(plain));
    expect(columnRegions(plain)).toEqual(scannedRegions(plain));
    for (let i = -1; i <= plain.length; i++) {
      const expected = scannedLocation(plain, i);
      expect(cursor.columnLocationOf(i), `element ${i}`).toEqual(expected);
      expect(columnLocationIn(plain, i), `element ${i}`).toEqual(expected);
    }
  }

  it('find the same sections and locations on random marker soups, edit after edit', () => {
    fc.assert(
      fc.property(soup, fc.nat(30), fc.array(edit, { maxLength: 12 }), (elements, at, edits) => {
        let cursor = DocumentCursor.fromDocument(elements, at, 0);
        expectSameAnswers(cursor);
        for (const step of edits) {
          cursor = apply(cursor, step);
          expectSameAnswers(cursor);
        }
      }),
      { numRuns: 400 },
    );
  });
});

describe("a long script's sections, followed from list to list", () => {
  // More sections than a chunk of the section list holds, among actions and speeches.
  const section = (left: string, right: string) => [
    makeElement('action', columnsStartMarker),
    makeElement('character', left),
    makeElement('dialogue', 'Left.'),
    makeElement('action', columnSeparatorMarker),
    makeElement('character', right),
    makeElement('dialogue', 'Right.'),
    makeElement('action', columnsEndMarker),
  ];
  const part = fc.oneof(
    fc.constant([makeElement('action', 'She waits.')]),
    fc.constant([makeElement('character', 'MARA'), makeElement('dialogue', 'Now.')]),
    fc.constantFrom('ANN', 'BOB').map((cue) => section(cue, 'MARA')),
  );
  const script = fc.array(part, { minLength: 30, maxLength: 90 }).map((parts) => parts.flat());
  // Enter, a paste, a typed word or Backspace at the end of the element before a marker or the
  // start of the one after it, or anywhere; a paste may bring markers of its own.
  const edit = fc.record({
    at: fc.nat(),
    nearMarker: fc.boolean(),
    after: fc.boolean(),
    key: fc.constantFrom('enter', 'paste', 'pasteSection', 'type', 'backspace'),
  });

  it('are the sections of a scan of its elements after every edit', () => {
    fc.assert(
      fc.property(script, fc.array(edit, { minLength: 1, maxLength: 16 }), (elements, edits) => {
        const cursor = DocumentCursor.fromDocument(elements);
        expect(regionsOfList(cursor.elementList).toArray()).toEqual(scannedRegions(elements));
        for (const { at, nearMarker, after, key } of edits) {
          const now = cursor.elements;
          const markers = now.flatMap((element, i) => (trimWhitespace(element.text).startsWith('/*') ? [i] : []));
          const index = nearMarker && markers.length > 0 ? markers[at % markers.length] + (after ? 1 : -1) : at % now.length;
          const target = Math.max(0, Math.min(now.length - 1, index));
          cursor.move(new ElementPosition(target, after ? 0 : Infinity));
          if (key === 'enter') cursor.splitLine();
          else if (key === 'paste') cursor.insertMultiline('One.\nTwo.\nThree.');
          else if (key === 'pasteSection') cursor.insertMultiline(['Before.', columnsStartMarker, 'ANN', columnSeparatorMarker, 'BOB', columnsEndMarker].join('\n'));
          else if (key === 'type') cursor.insert(' word');
          else cursor.deleteBackward();
          const plain = [...cursor.elements];
          const regions = scannedRegions(plain);
          expect(regionsOfList(cursor.elementList).toArray()).toEqual(regions);
          for (const i of [target - 1, target, target + 1, ...markers]) expect(cursor.columnLocationOf(i), `element ${i}`).toEqual(scannedLocation(plain, i));
        }
      }),
      { numRuns: 150 },
    );
  });
});
