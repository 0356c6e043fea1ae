import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { trimMismatches } from './testing/trimCases';
import { sceneHeadingRules } from './rules/sceneHeadingRules';
import { isWhitespace, mayHoldLineToTrim, splitAtWhitespace, trimsAsEngine, trimWhitespace, trimWhitespaceEnd, trimWhitespaceStart } from './whitespace';

const whitespace = [
  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0xa0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
  0x2008, 0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000, 0xfeff,
].map((cp) => String.fromCodePoint(cp));

describe('the model whitespace set', () => {
  it('trims exactly the 25 characters from both ends', () => {
    for (const ch of whitespace) {
      expect(trimWhitespace(`${ch}x${ch}`), `U+${ch.charCodeAt(0).toString(16)}`).toBe('x');
    }
    expect(trimWhitespace(whitespace.join(''))).toBe('');
  });

  it.each([
    ['U+0085 is a line break, not whitespace', '\u0085'],
    ['zero-width space', '\u200b'],
    ['U+180E', '\u180e'],
  ])('keeps %s', (_, ch) => {
    expect(isWhitespace(ch)).toBe(false);
    expect(trimWhitespace(`${ch}x${ch}`)).toBe(`${ch}x${ch}`);
  });

  it('trims one end at a time and splits at runs', () => {
    expect(trimWhitespaceStart(' \tx ')).toBe('x ');
    expect(trimWhitespaceEnd(' x\u3000\r')).toBe(' x');
    expect(splitAtWhitespace('  a\u00a0\u00a0b\u0085c  ')).toEqual(['a', 'b\u0085c']);
    expect(splitAtWhitespace(' \t ')).toEqual([]);
  });

  it('trims as the whitespace table does at both ends of every UTF-16 unit', () => {
    expect(trimMismatches()).toEqual([]);
  });

  it.each([
    ['the rule data', sceneHeadingRules.whitespace, true],
    ['the rule data written as one entry', [sceneHeadingRules.whitespace.join('')], true],
    ['a list without the tab', sceneHeadingRules.whitespace.filter((ch) => ch !== '\t'), false],
    ['a list with U+180E as well', [...sceneHeadingRules.whitespace, '\u180e'], false],
    ['a list with U+180E for U+FEFF', [...sceneHeadingRules.whitespace.filter((ch) => ch !== '\ufeff'), '\u180e'], false],
  ])('leaves the trims to the engine only for its own set: %s', (_, entries, expected) => {
    expect(trimsAsEngine(entries)).toBe(expected);
  });
});

describe('mayHoldLineToTrim', () => {
  const needsTrim = (text: string) => text.split('\n').some((line) => trimWhitespace(line) !== line);

  it.each([
    ['', false],
    ['INT. HOUSE - DAY\n\nBob sits.', false],
    ['a b\nc d', false],
    ['\n\n', false],
    ['a\u0085\nb', false],
    [' a', true],
    ['a ', true],
    ['a\n b', true],
    ['a \nb', true],
    ['a\n \nb', true],
    // Any other whitespace anywhere sends the text to the line-by-line trim.
    ['a\tb', true],
    ['a\u3000b', true],
    ['a\r\nb', true],
  ])('%j: %s', (text, expected) => {
    expect(mayHoldLineToTrim(text)).toBe(expected);
  });

  it('is false only for texts whose lines need no trim, and true for every one that holds such a line', () => {
    const text = fc
      .array(fc.constantFrom('a', 'B', '.', ' ', '\n', '\t', '\u00a0', '\u0085', '\u2028'), { maxLength: 12 })
      .map((units) => units.join(''));
    fc.assert(
      fc.property(text, (t) => {
        if (needsTrim(t)) expect(mayHoldLineToTrim(t)).toBe(true);
        // With spaces for its only whitespace, the answer is exact.
        if (!/[\t\u00a0\u2028]/.test(t)) expect(mayHoldLineToTrim(t)).toBe(needsTrim(t));
      }),
      { numRuns: 3000 },
    );
  });
});
