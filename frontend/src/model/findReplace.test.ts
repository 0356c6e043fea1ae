import { describe, expect, it } from 'vitest';
import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker } from './columns';
import { ElementPosition, makeElement, type ScriptElement } from './elements';
import { findAllMatches, findNextMatch, matchesInText, replaceAllMatches } from './findReplace';

describe('matchesInText', () => {
  it.each([
    ['no overlap', 'aaaa', 'aa', false, [[0, 2], [2, 4]]],
    ['empty query', 'abc', '', false, []],
    ['query longer than the text', 'ab', 'abc', false, []],
    ['case ignored', 'Ça va, ça', 'ça', false, [[0, 2], [7, 9]]],
    ['case counts', 'Ça va, ça', 'ça', true, [[7, 9]]],
    ['offsets in code points past astral characters', '😀a😀a', 'a', false, [[1, 2], [3, 4]]],
    ['an astral query', 'x😀y😀', '😀', false, [[1, 2], [3, 4]]],
    ['a restart after a partial match', 'aab', 'ab', false, [[1, 3]]],
    ['a line break never matches inside one text', 'a b', 'a\nb', false, []],
  ])('%s', (_name, text, query, caseSensitive, expected) => {
    expect(matchesInText(text, query, caseSensitive)).toEqual(expected);
  });
});

const doc: ScriptElement[] = [
  makeElement('scene-heading', 'INT. BARN - DAY'),
  makeElement('action', 'The barn door bangs.'),
  makeElement('character', 'BARNEY'),
  makeElement('dialogue', 'Barn.'),
];

describe('findAllMatches and findNextMatch', () => {
  it('lists matches in document order', () => {
    expect(findAllMatches(doc, 'barn')).toEqual([
      { element: 0, start: 5, end: 9 },
      { element: 1, start: 4, end: 8 },
      { element: 2, start: 0, end: 4 },
      { element: 3, start: 0, end: 4 },
    ]);
    expect(findAllMatches(doc, 'barn', true)).toEqual([{ element: 1, start: 4, end: 8 }]);
    expect(findAllMatches(doc, '')).toEqual([]);
  });

  it.each([
    ['at a match start: that match', new ElementPosition(1, 4), { element: 1, start: 4, end: 8 }],
    ['just after a start: the next one', new ElementPosition(1, 5), { element: 2, start: 0, end: 4 }],
    ['from the document start', new ElementPosition(0, 0), { element: 0, start: 5, end: 9 }],
    ['behind the last match: wraps to the first', new ElementPosition(3, 4), { element: 0, start: 5, end: 9 }],
    ['from beyond the list: wraps', new ElementPosition(9, 0), { element: 0, start: 5, end: 9 }],
  ])('%s', (_name, from, expected) => {
    expect(findNextMatch(doc, 'barn', from)).toEqual(expected);
  });

  it('finds nothing when nothing matches', () => {
    expect(findNextMatch(doc, 'cow', new ElementPosition(0, 0))).toBeUndefined();
    expect(findNextMatch(doc, '', new ElementPosition(0, 0))).toBeUndefined();
  });
});

describe('replaceAllMatches', () => {
  it('replaces in every element, keeps kinds and counts the matches', () => {
    const elements = [makeElement('action', 'banana'), makeElement('character', 'Apple'), makeElement('dialogue', 'Kiwi')];
    const result = replaceAllMatches(elements, 'a', 'b');
    expect(result.elements).toEqual([makeElement('action', 'bbnbnb'), makeElement('character', 'bpple'), makeElement('dialogue', 'Kiwi')]);
    expect(result.count).toBe(4);
    expect(result.elements[2]).toBe(elements[2]);
    expect(elements[0].text).toBe('banana');
  });

  it('inserts the replacement literally and by code points', () => {
    const result = replaceAllMatches([makeElement('action', '😀a😀A')], 'a', '$&-😀');
    expect(result.elements[0].text).toBe('😀$&-😀😀$&-😀');
    expect(result.count).toBe(2);
  });

  it('answers the same list for an empty query', () => {
    const result = replaceAllMatches(doc, '', 'x');
    expect(result.elements).toBe(doc);
    expect(result.count).toBe(0);
  });

  it('leaves column markers alone, in finding and in replacing', () => {
    const section = [
      makeElement('action', columnsStartMarker),
      makeElement('character', 'COLUMNIST'),
      makeElement('action', columnSeparatorMarker),
      makeElement('character', 'BOB'),
      makeElement('action', columnsEndMarker),
    ];
    expect(findAllMatches(section, 'column')).toEqual([{ element: 1, start: 0, end: 6 }]);
    expect(findNextMatch(section, 'END', new ElementPosition(0, 0))).toBeUndefined();
    const result = replaceAllMatches(section, 'COLUMN', 'ROW');
    expect(result.elements.map((e) => e.text)).toEqual([
      columnsStartMarker,
      'ROWIST',
      columnSeparatorMarker,
      'BOB',
      columnsEndMarker,
    ]);
    expect(result.count).toBe(1);
  });

  it('never turns an element into a column marker', () => {
    const elements = [makeElement('action', '/* COLUMNS X*/'), makeElement('action', 'X marks')];
    const result = replaceAllMatches(elements, 'X', '');
    expect(result.elements.map((e) => e.text)).toEqual(['/* COLUMNS X*/', ' marks']);
    expect(result.count).toBe(1);
  });
});
