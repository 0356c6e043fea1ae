import { describe, expect, it } from 'vitest';
import { codePointLength, codePointSlice, codePoints, hasNoSurrogates } from './codePoints';

const emoji = '\u{1F3AC}'; // outside the Basic Multilingual Plane

describe('code-point helpers', () => {
  it.each([
    ['plain', 'abc', true],
    ['pair', `a${emoji}`, false],
    ['lone high', 'a\uD800b', false],
    ['lone low', '\uDFFF', false],
  ])('hasNoSurrogates %s', (_, text, expected) => {
    expect(hasNoSurrogates(text)).toBe(expected);
  });

  it('counts an astral character as one code point and a lone surrogate as one', () => {
    expect(codePointLength(emoji)).toBe(1);
    expect(codePointLength(`a${emoji}b`)).toBe(3);
    expect(codePointLength('a\uD800b')).toBe(3);
    expect(codePoints(`x${emoji}\uDC00`)).toEqual(['x', emoji, '\uDC00']);
  });

  it.each([
    ['BOB', 1, undefined, 'OB'],
    ['BOB', 1, 2, 'O'],
    ['BOB', 2, 99, 'B'],
    ['BOB', 5, undefined, ''],
    [`a${emoji}b`, 1, 2, emoji],
    [`a${emoji}b`, 2, undefined, 'b'],
    [`${emoji}${emoji}`, 0, 1, emoji],
    [`a${emoji}b`, 0, 99, `a${emoji}b`],
  ])('codePointSlice(%j, %i, %s) is %j', (text, start, end, expected) => {
    expect(codePointSlice(text, start, end)).toBe(expected);
  });
});
