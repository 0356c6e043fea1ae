import { describe, expect, it } from 'vitest';
import { alternation, charClass, classCharacter, escapeRegex } from './regexBuilders';

describe('regular-expression builders', () => {
  it('escapes every syntax character so the text matches only itself', () => {
    const nasty = 'a\\b^c$d.e*f+g?h(i)j[k]l{m}n|o/p-q';
    expect(new RegExp(`^${escapeRegex(nasty)}$`, 'u').test(nasty)).toBe(true);
    expect(new RegExp(escapeRegex('SC.'), 'u').test('SCX')).toBe(false);
  });

  it.each([
    ['\t', '\\u0009'],
    ['\u00a0', '\\u00a0'],
    ['\u3000', '\\u3000'],
    ['\u{1F3AC}', '\\ud83c'],
    ['-', '\\-'],
    [']', '\\]'],
    ['^', '\\^'],
    ['[', '\\['],
    ['\\', '\\\\'],
    ['a', 'a'],
    ['.', '.'],
  ])('classCharacter(%j) is %j', (ch, form) => {
    expect(classCharacter(ch)).toBe(form);
  });

  it('builds classes that hold exactly their characters, negated on request', () => {
    const cls = new RegExp(`^${charClass('-^]\\a')}+$`, 'u');
    expect(cls.test('-^]\\a')).toBe(true);
    expect(cls.test('b')).toBe(false);
    expect(new RegExp(charClass('ab', true), 'u').test('a')).toBe(false);
  });

  it('tries earlier words of an alternation first', () => {
    expect(new RegExp(alternation(['SC.', 'SC']), 'u').exec('SC. 12')?.[0]).toBe('SC.');
    expect(new RegExp(alternation(['SC', 'SC.']), 'u').exec('SC. 12')?.[0]).toBe('SC');
  });
});
