import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { applyOps, checkOps } from './editOps';
import { commonPrefixLength, commonSuffixLength, diffTextOps, lineDiff, mergeNearOps, splitLinesKeepingBreaks } from './textDiff';

/** Texts of few distinct lines, with astral characters and empty lines, so that edits repeat and collide. */
const unit = fc.constantFrom('a', 'b', ' ', '\n', '\n', '😀', '😁', 'é', '\r');
const text = fc.array(unit, { maxLength: 40 }).map((units) => units.join(''));
const line = fc.array(fc.constantFrom('x', 'y', 'z', '😀', ' '), { maxLength: 6 }).map((units) => units.join(''));
const lines = fc.array(line, { minLength: 1, maxLength: 30 });

describe('diffTextOps', () => {
  it('gives operations that are valid for the old text and turn it into the new one', () => {
    fc.assert(
      fc.property(text, text, fc.constantFrom(0, 3, 200), (a, b, mergeGap) => {
        const ops = diffTextOps(a, b, { mergeGap });
        expect(checkOps(a, ops)).toBeUndefined();
        expect(applyOps(a, ops)).toEqual({ ok: true, text: b });
      }),
      { numRuns: 3000 },
    );
  });

  it('turns texts built from shared lines into each other, also with a small edit bound', () => {
    fc.assert(
      fc.property(lines, lines, fc.constantFrom(1, 4, 1000), (a, b, maxEdits) => {
        const old = a.join('\n');
        const next = b.join('\n');
        expect(applyOps(old, diffTextOps(old, next, { maxEdits, mergeGap: 0 }))).toEqual({ ok: true, text: next });
      }),
      { numRuns: 2000 },
    );
  });

  it('gives no operations for equal texts', () => {
    expect(diffTextOps('same\ntext', 'same\ntext')).toEqual([]);
  });

  it('changes one word of a long text by one operation holding only the changed characters', () => {
    const before = Array.from({ length: 400 }, (_, i) => `Line ${i} of the script.`).join('\n');
    const after = before.replace('Line 200 of', 'Line 200 from');
    expect(diffTextOps(before, after)).toEqual([{ at: before.indexOf('of the script.', before.indexOf('Line 200')), del: 2, ins: 'from' }]);
  });

  it.each([
    [150, 1],
    [199, 1],
    [200, 2],
    [250, 2],
  ])('joins changes on two lines %i units apart into %i operation(s)', (distance, count) => {
    // The unchanged stretch is the line break after A, the u's and their line break.
    const between = `${'u'.repeat(distance - 2)}\n`;
    const before = `top\nA\n${between}B\nend`;
    const after = `top\nX\n${between}Y\nend`;
    const ops = diffTextOps(before, after);
    expect(ops).toHaveLength(count);
    if (count === 1) expect(ops[0]).toEqual({ at: 4, del: distance + 2, ins: `X\n${between}Y` });
    expect(applyOps(before, ops)).toEqual({ ok: true, text: after });
  });

  it('keeps the common prefix off the high half of a pair that differs in its low half', () => {
    expect(commonPrefixLength('a😀', 'a😁')).toBe(1);
    expect(diffTextOps('a😀', 'a😁')).toEqual([{ at: 1, del: 2, ins: '😁' }]);
  });

  it('answers one operation from the end of the common prefix to the start of the common suffix beyond the edit bound', () => {
    const before = `head\n${Array.from({ length: 600 }, (_, i) => `old ${i}`).join('\n')}\ntail`;
    const after = `head\n${Array.from({ length: 600 }, (_, i) => `new ${i}`).join('\n')}\ntail`;
    const ops = diffTextOps(before, after);
    expect(ops).toHaveLength(1);
    // "head\n" and "\ntail" are shared; so are the "ld"/"ew"-free edges of the middles.
    const prefix = commonPrefixLength(before, after);
    const suffix = commonSuffixLength(before, after, Math.min(before.length, after.length) - prefix);
    expect(ops[0]).toEqual({ at: prefix, del: before.length - prefix - suffix, ins: after.slice(prefix, after.length - suffix) });
  });
});

describe('the diff helpers', () => {
  it('splits lines keeping their breaks', () => {
    expect(splitLinesKeepingBreaks('')).toEqual([]);
    expect(splitLinesKeepingBreaks('a\n\nb')).toEqual(['a\n', '\n', 'b']);
    expect(splitLinesKeepingBreaks('a\n')).toEqual(['a\n']);
  });

  it('limits the common suffix and keeps it off a pair', () => {
    expect(commonSuffixLength('aaaa', 'aa', 1)).toBe(1);
    expect(commonSuffixLength('x😀', 'y\ud83e\ude00', 5)).toBe(0);
  });

  it('narrows each changed stretch of lines to the units that differ', () => {
    expect(lineDiff('one\ntwo\nthree\n', 'one\ntoo\nthree\nfour\n')).toEqual([
      { at: 5, del: 1, ins: 'o' },
      { at: 14, del: 0, ins: 'four\n' },
    ]);
  });

  it('merges only operations closer than the gap', () => {
    const old = 'abcdefghij';
    const ops = [{ at: 1, del: 1, ins: 'B' }, { at: 4, del: 1, ins: 'E' }];
    expect(mergeNearOps(old, ops, 2)).toEqual(ops);
    expect(mergeNearOps(old, ops, 3)).toEqual([{ at: 1, del: 4, ins: 'BcdE' }]);
    expect(mergeNearOps(old, [{ at: 1, del: 0, ins: 'x' }, { at: 1, del: 1, ins: 'y' }], 0)).toHaveLength(2);
  });
});
