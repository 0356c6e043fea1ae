import { describe, expect, it } from 'vitest';
import { makeElement, type ScriptElement } from '../model/elements';
import { followElementIds } from './elementIds';

const list = (...texts: string[]) => texts.map((text) => makeElement('action', text));
const names = (ids: ReturnType<typeof followElementIds>) => Array.from({ length: ids.elements.length }, (_, i) => ids.of(i));

describe('followElementIds', () => {
  const start = list('A', 'B', 'C', 'D');
  const at = (elements: readonly ScriptElement[], i: number, ...put: ScriptElement[]) => {
    const next = elements.slice();
    next.splice(i, 1, ...put);
    return next;
  };
  // Each edit of the list [A, B, C, D], named 0 1 2 3, and the names after it; 4 is the first new name.
  const cases: [string, (elements: readonly ScriptElement[]) => ScriptElement[], number[]][] = [
    ['the same list', (e) => e.slice(), [0, 1, 2, 3]],
    ['a text typed into B', (e) => at(e, 1, makeElement('action', 'Bb')), [0, 1, 2, 3]],
    ['B split in two (Enter)', (e) => at(e, 1, makeElement('action', 'B'), makeElement('action', '')), [0, 1, 4, 2, 3]],
    ['B joined onto A (Backspace)', (e) => [makeElement('action', 'AB'), ...e.slice(2)], [0, 2, 3]],
    ['an element added before A', (e) => [makeElement('action', 'Z'), ...e], [4, 0, 1, 2, 3]],
    ['C removed', (e) => [...e.slice(0, 2), e[3]], [0, 1, 3]],
  ];

  it.each(cases)('after %s, keeps the names of the records that stay and of those edited in place', (_, edit, expected) => {
    const first = followElementIds(undefined, start);
    expect(names(first)).toEqual([0, 1, 2, 3]);
    expect(names(followElementIds(first, edit(start)))).toEqual(expected);
  });

  it('gives back the old names when an undo brings the old records back', () => {
    const first = followElementIds(undefined, start);
    const typed = followElementIds(first, at(start, 1, makeElement('action', 'Bb')));
    const split = followElementIds(typed, [...start.slice(0, 2), makeElement('action', 'new'), ...start.slice(2)]);
    expect(names(followElementIds(split, start))).toEqual([0, 1, 2, 3]);
  });
});
