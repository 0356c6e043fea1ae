import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ShiftedList, type ShiftRule } from './shiftedList';

/** An item holding two indexes into other lists, as a section's frames hold elements and lines. */
type Item = { readonly element: number; readonly line: number; readonly name: string };

const rule: ShiftRule<Item> = { size: 2, move: (item, [elements, lines]) => ({ ...item, element: item.element + elements, line: item.line + lines }) };

/** One change: items [from, from + count) replaced by `added` new ones, the rest moved on. */
const change = fc.record({
  from: fc.nat(),
  count: fc.nat(5),
  added: fc.nat(5),
  elements: fc.integer({ min: -3, max: 3 }),
  lines: fc.oneof(fc.constant(0), fc.integer({ min: -2, max: 2 })),
});

describe('ShiftedList', () => {
  it('reads as the array it stands for after every replacement, finds the first item that passes a test, and leaves the lists before it as they were', () => {
    fc.assert(
      fc.property(fc.nat(40), fc.array(change, { minLength: 1, maxLength: 12 }), fc.integer({ min: 1, max: 6 }), (size, changes, chunkItems) => {
        let model: Item[] = Array.from({ length: size }, (_, i) => ({ element: 10 * i, line: i, name: `item ${i}` }));
        let list = ShiftedList.from(model, rule, chunkItems);
        const history: [ShiftedList<Item>, Item[]][] = [];
        for (const [n, { from, count, added, elements, lines }] of changes.entries()) {
          history.push([list, list.toArray()]);
          const at = model.length === 0 ? 0 : from % (model.length + 1);
          const end = Math.min(model.length, at + count);
          const fresh = Array.from({ length: added }, (_, k) => ({ element: -1, line: -1, name: `new ${n}.${k}` }));
          model = [...model.slice(0, at), ...fresh, ...model.slice(end).map((item) => rule.move(item, [elements, lines]))];
          list = list.replace(at, end, fresh, [elements, lines]);
          expect(list.toArray()).toEqual(model);
          expect(model.map((_, i) => list.at(i))).toEqual(model);
          // A test the items fail up to some index and pass from there on.
          for (const cut of [0, at, at + added, model.length]) {
            const passes = (item: Item) => model.indexOf(model.find((m) => m.name === item.name)!) >= cut;
            expect(list.firstPassing(passes), `cut at ${cut}`).toBe(cut);
          }
        }
        for (const [before, items] of history) expect(before.toArray()).toEqual(items);
      }),
      { numRuns: 300 },
    );
  });

  it('refuses a replacement outside the list or a shift of the wrong size', () => {
    const list = ShiftedList.from([{ element: 0, line: 0, name: 'a' }], rule);
    expect(() => list.replace(0, 2, [])).toThrow(RangeError);
    expect(() => list.replace(0, 0, [], [1])).toThrow(RangeError);
  });
});
