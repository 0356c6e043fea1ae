import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ElementList, sharedEnds } from './elementList';
import { makeElement, type ScriptElement } from './elements';

const numbered = (from: number, count: number): ScriptElement[] =>
  Array.from({ length: count }, (_, i) => makeElement('action', `${from + i}`));

type Change = { kind: 'splice'; start: number; count: number; items: number } | { kind: 'set'; at: number };
const change: fc.Arbitrary<Change> = fc.oneof(
  fc.record({ kind: fc.constant('splice' as const), start: fc.integer({ min: -5, max: 400 }), count: fc.integer({ min: -2, max: 150 }), items: fc.nat(140) }),
  fc.record({ kind: fc.constant('set' as const), at: fc.nat(400) }),
);

describe('ElementList', () => {
  it('behaves as an array under any changes, and every earlier version stays as it was', () => {
    fc.assert(
      fc.property(fc.nat(300), fc.array(change, { maxLength: 25 }), (size, changes) => {
        let model = numbered(0, size);
        let list = ElementList.from(model);
        const versions: [ElementList, ScriptElement[]][] = [[list, model.slice()]];
        let next = 1000;
        for (const c of changes) {
          if (c.kind === 'set') {
            if (model.length === 0) continue;
            const at = c.at % model.length;
            const element = makeElement('dialogue', `${next++}`);
            list = list.set(at, element);
            model[at] = element;
          } else {
            const items = numbered(next, c.items);
            next += c.items;
            list = list.splice(c.start, c.count, items);
            const start = Math.min(Math.max(c.start, 0), model.length);
            model.splice(start, Math.max(c.count, 0), ...items);
          }
          versions.push([list, model.slice()]);
          expect(list.length).toBe(model.length);
        }
        for (let v = 1; v < versions.length; v++) {
          // The shared ends found through the chunks are those found element by element.
          const [before, beforeModel] = versions[v - 1];
          const [after, afterModel] = versions[v];
          expect(sharedEnds(before, after)).toEqual(sharedEnds(beforeModel, afterModel));
          expect(sharedEnds(versions[0][0], after)).toEqual(sharedEnds(versions[0][1], afterModel));
        }
        for (const [version, expected] of versions) {
          const all = version.toArray();
          expect(all.length === expected.length && all.every((element, i) => element === expected[i])).toBe(true);
          if (expected.length > 0) {
            const probe = expected.length >> 1;
            expect(version.get(probe)).toBe(expected[probe]);
            expect(version.at(probe)).toBe(expected[probe]);
            expect(version.slice(probe - 3, probe + 70)).toEqual(expected.slice(Math.max(0, probe - 3), probe + 70));
          }
        }
      }),
      { numRuns: 200 },
    );
  });

  it('answers itself for a change that changes nothing, and refuses a read outside the list', () => {
    const elements = numbered(0, 100);
    const list = ElementList.from(elements);
    expect(list.set(40, elements[40])).toBe(list);
    expect(list.splice(10, 0, [])).toBe(list);
    expect(() => list.get(100)).toThrow(RangeError);
    expect(() => list.get(-1)).toThrow(RangeError);
    expect([list.at(100), list.at(-1), list.at(2.5)]).toEqual([undefined, undefined, undefined]);
  });
});
