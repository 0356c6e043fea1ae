import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { LayoutLine } from './gridLayout';
import { firstLineAtOrAfter, LineList } from './lineList';

const stride = 58.5;

/** A line of element `element` on page `page`, row `onPage` of it, with a text of its own. */
function pagedLine(element: number, page: number, onPage: number, text = `Line ${element}.`): LayoutLine {
  return { element, kind: 'action', startOffset: 0, text, isFirstLine: true, row: page * stride + onPage, indent: 0 };
}

/** One change of the list: lines [from, from + count) replaced by `added` new ones, the rest moved on. */
const change = fc.record({
  from: fc.nat(),
  count: fc.nat(6),
  added: fc.nat(6),
  elements: fc.integer({ min: -3, max: 3 }),
  pages: fc.integer({ min: -2, max: 2 }),
});

/** Typing within lines: as many new lines as old ones, nothing moved. */
const retext = fc.nat(4).chain((count) => fc.record({ from: fc.nat(), count: fc.constant(count + 1), added: fc.constant(count + 1), elements: fc.constant(0), pages: fc.constant(0) }));

describe('LineList', () => {
  it('reads as the array it stands for after every replacement, and leaves the lists before it as they were', () => {
    fc.assert(
      fc.property(fc.nat(40), fc.array(fc.oneof(change, retext), { minLength: 1, maxLength: 12 }), fc.integer({ min: 1, max: 6 }), (size, changes, chunkLines) => {
        // The model: each line's element, page and row on its page.
        let model = Array.from({ length: size }, (_, i) => ({ element: i, page: i >> 2, onPage: i % 4, text: `Line ${i}.` }));
        const make = (m: typeof model) => m.map((p) => pagedLine(p.element, p.page, p.onPage, p.text));
        let list = LineList.from(make(model), { stride, pages: model.map((p) => p.page), onPage: model.map((p) => p.onPage), chunkLines });
        const history: [LineList, LayoutLine[]][] = [];
        for (const { from, count, added, elements, pages } of changes) {
          history.push([list, list.toArray()]);
          const at = model.length === 0 ? 0 : from % (model.length + 1);
          const end = Math.min(model.length, at + count);
          const fresh = Array.from({ length: added }, (_, k) => ({ element: 1000 + k, page: 500 + k, onPage: k, text: `New ${k}.` }));
          model = [...model.slice(0, at), ...fresh, ...model.slice(end).map((p) => ({ ...p, element: p.element + elements, page: p.page + pages }))];
          list = list.replace(at, end, make(fresh), fresh.map((p) => p.page), fresh.map((p) => p.onPage), { elements, rows: 0, pages });
          expect(list.toArray()).toEqual(make(model));
          expect(model.map((_, i) => [list.pageAt(i), list.rowOnPageAt(i)])).toEqual(model.map((p) => [p.page, p.onPage]));
        }
        for (const [before, lines] of history) expect(before.toArray()).toEqual(lines);
      }),
      { numRuns: 300 },
    );
  });

  it.each([
    ['before every line', -1, 0],
    ['at the first line', 0, 0],
    ['inside a run of lines of one element', 5, 4],
    ['past the last line', 99, 9],
  ])('finds the first line of an element %s', (_, element, expected) => {
    // Elements 0, 1, 2, 3 and 5 (three lines) and 6, over chunks of two lines, the last ones moved on.
    const lines = [0, 1, 2, 3, 5, 5, 5, 6, 7].map((e) => pagedLine(e, 0, e));
    const list = LineList.from(lines, { stride, pages: lines.map(() => 0), onPage: lines.map((l) => l.row), chunkLines: 2 });
    expect(firstLineAtOrAfter(list, element)).toBe(expected);
    expect(firstLineAtOrAfter(lines, element)).toBe(expected);
  });

  it('reads a line that did not move as the record it was made as, and a moved one as the same record each time', () => {
    const lines = Array.from({ length: 8 }, (_, i) => ({ ...pagedLine(i, 0, i), row: i }));
    const list = LineList.from(lines, { chunkLines: 2 });
    const moved = list.replace(2, 2, [], undefined, undefined, { elements: 1, rows: 2, pages: 0 });
    expect(moved.at(1)).toBe(lines[1]);
    expect(moved.at(5)).toEqual({ ...lines[5], element: 6, row: 7 });
    expect(moved.at(5)).toBe(moved.at(5));
    expect(moved.linesInRows(4, 6)).toEqual([2, 3, 4]);
  });
});
