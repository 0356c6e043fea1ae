import { describe, expect, it } from 'vitest';
import { applyOps, checkOps, type EditOp } from './editOps';

const emoji = '😀';

describe('checkOps', () => {
  it.each<[string, string, EditOp[], string | undefined]>([
    ['an operation starting exactly at the previous end', 'abcdef', [{ at: 0, del: 2, ins: 'x' }, { at: 2, del: 1, ins: '' }], undefined],
    ['an operation starting inside the previous one', 'abcdef', [{ at: 0, del: 3, ins: 'x' }, { at: 2, del: 1, ins: '' }], 'out-of-order'],
    ['an operation that neither deletes nor inserts', 'abc', [{ at: 0, del: 0, ins: '' }], 'bad-op'],
    ['a negative offset', 'abc', [{ at: -1, del: 1, ins: 'x' }], 'bad-op'],
    ['a fractional length', 'abc', [{ at: 0, del: 0.5, ins: 'x' }], 'bad-op'],
    ['a deletion past the end', 'abc', [{ at: 2, del: 2, ins: '' }], 'out-of-range'],
    ['an offset between the halves of an emoji', `a${emoji}b`, [{ at: 2, del: 0, ins: 'x' }], 'splits-pair'],
    ['a deletion ending inside an emoji', `a${emoji}b`, [{ at: 0, del: 2, ins: '' }], 'splits-pair'],
    ['an insertion of a lone high surrogate', 'abc', [{ at: 1, del: 0, ins: '\ud83d' }], 'lone-surrogate'],
    ['an insertion of a lone low surrogate', 'abc', [{ at: 1, del: 0, ins: 'x\ude00' }], 'lone-surrogate'],
    ['an insertion at the very end', 'abc', [{ at: 3, del: 0, ins: emoji }], undefined],
  ])('%s', (_name, text, ops, error) => {
    expect(checkOps(text, ops)).toBe(error);
  });

  it('answers the first failing test of the first failing operation', () => {
    expect(checkOps('abc', [{ at: 1, del: 9, ins: '\ud83d' }, { at: 0, del: 0, ins: '' }])).toBe('out-of-range');
  });
});

describe('applyOps', () => {
  it('applies the operations in order against the old text', () => {
    expect(applyOps('one two three', [{ at: 0, del: 3, ins: '1' }, { at: 4, del: 3, ins: 'II' }, { at: 13, del: 0, ins: '!' }])).toEqual({
      ok: true,
      text: '1 II three!',
    });
  });

  it('refuses an invalid list and says why', () => {
    expect(applyOps('abc', [{ at: 5, del: 0, ins: 'x' }])).toEqual({ ok: false, error: 'out-of-range' });
  });
});
