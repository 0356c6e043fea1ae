import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ItemTable } from './itemTable';

/** One entry as the flat model holds it. */
type Entry = { row: number; previous: number; stop: number };

// Rows high enough that the moves below never take one under 0, as no layout row goes.
const entry = fc.record({ row: fc.oneof(fc.constant(-1), fc.integer({ min: 40, max: 90 })), previous: fc.nat(9), stop: fc.constantFrom(0, 0, 0, 1, 2) });

/** One change of the table: entries [from, from + count) replaced by `added`, the rows of the rest moved on. */
const change = fc.record({ from: fc.nat(), count: fc.nat(6), added: fc.array(entry, { maxLength: 6 }), rows: fc.integer({ min: -3, max: 3 }) });

const entriesOf = (model: readonly Entry[]) => ({ rows: model.map((e) => e.row), previous: model.map((e) => e.previous), stops: model.map((e) => e.stop) });

/** The last of the first `end` entries that is a marker; -1 when none is. */
function lastStop(model: readonly Entry[], end: number): number {
  for (let i = Math.min(end, model.length) - 1; i >= 0; i--) if (model[i].stop !== 0) return i;
  return -1;
}

function read(table: ItemTable): Entry[] {
  return Array.from({ length: table.length }, (_, i) => ({ row: table.row(i), previous: table.previous(i), stop: table.stop(i) }));
}

describe('ItemTable', () => {
  it('reads as the flat entries it stands for after every replacement, finds their last marker before each element, and leaves the tables before it as they were', () => {
    fc.assert(
      fc.property(fc.array(entry, { maxLength: 40 }), fc.array(change, { minLength: 1, maxLength: 12 }), fc.integer({ min: 1, max: 6 }), (start, changes, size) => {
        let model = start;
        let table = ItemTable.from(entriesOf(model), size);
        const history: [ItemTable, Entry[]][] = [];
        for (const { from, count, added, rows } of changes) {
          history.push([table, read(table)]);
          const at = model.length === 0 ? 0 : from % (model.length + 1);
          const end = Math.min(model.length, at + count);
          model = [...model.slice(0, at), ...added, ...model.slice(end).map((e) => ({ ...e, row: e.row < 0 ? -1 : e.row + rows }))];
          table = table.replace(at, end, entriesOf(added), rows);
          expect(read(table)).toEqual(model);
          const ends = Array.from({ length: model.length + 3 }, (_, i) => i);
          expect(ends.map((i) => table.lastStopBefore(i))).toEqual(ends.map((i) => lastStop(model, i)));
        }
        for (const [before, entries] of history) expect(read(before)).toEqual(entries);
      }),
      { numRuns: 300 },
    );
  });
});
