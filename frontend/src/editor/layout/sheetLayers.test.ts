import { describe, expect, test } from 'vitest';
import { makeElement } from '../../model/elements';
import { layoutLines, type LayoutLine } from './gridLayout';
import { caretScrollTop, drawnLines, ghostLimit, withGhosts, type ShownLines } from './sheetLayers';

describe('caretScrollTop', () => {
  // A view 400 px high scrolled to 1000, a 40 px margin, a caret 20 px high.
  test.each([
    ['in view', 1200, undefined],
    ['at the top margin', 1040, undefined],
    ['inside the top margin', 1030, 990],
    ['above the view', 200, 160],
    ['near the surface top', 10, 0],
    ['at the bottom margin', 1340, undefined],
    ['inside the bottom margin', 1350, 1010],
    ['below the view', 5000, 4660],
  ])('a caret %s', (_name, y, expected) => {
    expect(caretScrollTop({ y, height: 20 }, 1000, 400, 40)).toBe(expected);
  });
});

describe('withGhosts', () => {
  const shown = (keys: string[], ghosts: string[] = []): ShownLines => ({ keys, ghosts: new Set(ghosts) });
  const cases: [string, ShownLines | undefined, string[], boolean, string[], string[]][] = [
    ['the first drawing', undefined, ['a', 'b'], true, ['a', 'b'], []],
    ['a line taken away in the middle', shown(['a', 'b', 'c']), ['a', 'c'], true, ['a', 'b', 'c'], ['b']],
    ['a line taken away at the end, one added after the one before it', shown(['a', 'b']), ['a', 'x'], true, ['a', 'b', 'x'], ['b']],
    ['a ghost drawn again', shown(['a', 'b', 'c'], ['b']), ['a', 'b', 'c'], true, ['a', 'b', 'c'], []],
    ['a ghost kept through a second edit', shown(['a', 'b', 'c'], ['b']), ['a', 'c', 'd'], true, ['a', 'b', 'c', 'd'], ['b']],
    ['lines scrolled past', shown(['a', 'b', 'c']), ['c', 'd'], false, ['c', 'd'], []],
  ];

  test.each(cases)('%s', (_, previous, keys, keepGone, expectedKeys, expectedGhosts) => {
    const next = withGhosts(previous, keys, keepGone);
    expect(next.keys).toEqual(expectedKeys);
    expect([...next.ghosts]).toEqual(expectedGhosts);
  });

  test('keeps no ghosts once there would be more than the limit', () => {
    const many = Array.from({ length: ghostLimit + 2 }, (_, i) => `k${i}`);
    expect(withGhosts(shown(many), ['k0'], true)).toEqual({ keys: ['k0'], ghosts: new Set() });
  });
});

describe('drawnLines', () => {
  const long = 'A line of action long enough to wrap onto a second row of the sheet, and then some more.';
  // Rows: "One." 0; the long action 2 and 3; "Three." 5.
  const lines = layoutLines([makeElement('action', 'One.'), makeElement('action', long), makeElement('action', 'Three.')]);
  const byName = (element: number) => 10 + element;

  test('keys the lines in the window by their element and their place among its lines', () => {
    expect(drawnLines(undefined, lines, { first: 3, last: 5 }, byName).keys).toEqual(['11:1', '12:0']);
    expect(drawnLines(undefined, lines, undefined, byName).keys).toEqual(['10:0', '11:0', '11:1', '12:0']);
  });

  test('reads the records again where they were for the same list in the same window', () => {
    const list = lines.slice();
    const first = drawnLines(undefined, list, { first: 0, last: 3 }, byName);
    list[2] = { ...list[2], text: 'then some more, typed.' };
    const again = drawnLines(first, list, { first: 0, last: 3 }, byName);
    expect(again.indexes).toBe(first.indexes);
    expect(again.lines.map((line) => line.text)).toEqual([lines[0].text, lines[1].text, 'then some more, typed.']);
    expect(drawnLines(again, list, { first: 4, last: 9 }, byName).keys).toEqual(['12:0']);
  });

  test('keeps the very key list while the lines keep their names and places, from a new list too', () => {
    const window = { first: 0, last: 5 };
    const first = drawnLines(undefined, lines, window, byName);
    expect(drawnLines(first, lines, window, byName)).toBe(first);
    const retyped = lines.map((line, i) => (i === 0 ? { ...line, text: 'Once.' } : line));
    const typed = drawnLines(first, retyped, window, byName);
    expect(typed.keys).toBe(first.keys);
    expect(typed.byKey.get('10:0')!.text).toBe('Once.');
    expect(typed.changed).toEqual({ since: first.byKey, keys: ['10:0'] });
    expect(first.byKey.get('10:0')!.text).toBe('One.');
    // Another name, or a line more before a key's line, makes new keys.
    expect(drawnLines(first, lines, window, (element) => (element === 2 ? 99 : byName(element))).keys).toEqual(['10:0', '11:0', '11:1', '99:0']);
    const unwrapped = layoutLines([makeElement('action', 'One.'), makeElement('action', 'Short now.'), makeElement('action', 'Three.')]);
    expect(drawnLines(first, unwrapped, window, byName).keys).toEqual(['10:0', '11:0', '12:0']);
  });

  test('reads a list that came from the last one by new texts alone as the same lines where they were', () => {
    const window = { first: 0, last: 3 };
    const first = drawnLines(undefined, lines, window, byName);
    const retexted = (from: number, make: (line: LayoutLine) => LayoutLine) => lines.map((line, i) => (i === from ? make(line) : line));
    const change = (before: readonly LayoutLine[], from: number) => ({ before, from, to: from + 1, oldTo: from + 1, elements: 0, pages: 0 });
    const typed = retexted(2, (line) => ({ ...line, text: 'then some more, typed.' }));
    const again = drawnLines(first, typed, window, byName, change(lines, 2));
    expect(again.indexes).toBe(first.indexes);
    expect(again.lines.map((line) => line.text)).toEqual([lines[0].text, lines[1].text, 'then some more, typed.']);
    expect(again.keys).toBe(first.keys);
    expect(again.changed).toEqual({ since: first.byKey, keys: ['11:1'] });
    expect(first.lines[2].text).toBe(lines[2].text);
    // A new line on another row, or a change from another list, is looked for again.
    const moved = retexted(0, (line) => ({ ...line, row: 4 }));
    const found = drawnLines(first, moved, window, byName, change(lines, 0));
    expect(found.lines.map((line) => line.row)).toEqual([2, 3]);
    expect(drawnLines(first, moved, window, byName, change(typed, 0)).lines.map((line) => line.row)).toEqual([2, 3]);
  });

  test('two lines of one name and place keep the keys that tell them apart', () => {
    const twice = () => 7;
    const first = drawnLines(undefined, lines, undefined, twice);
    expect(first.keys).toEqual(['7:0', "7:0'", '7:1', "7:0''"]);
    const retyped = lines.map((line, i) => (i === 3 ? { ...line, text: 'Three!' } : line));
    const typed = drawnLines(first, retyped, undefined, twice);
    expect(typed.keys).toBe(first.keys);
    expect(typed.byKey.get("7:0''")!.text).toBe('Three!');
  });
});
