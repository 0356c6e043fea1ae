import { describe, expect, it } from 'vitest';
import { builtInRules } from './builtInRules';
import { checkBuiltInRules, parseRules } from './parseRules';
import { sceneHeadingRules } from './sceneHeadingRules';

/** The built-in record with one change made by `edit` on a deep copy. */
function variant(edit: (record: any) => void): unknown {
  const record = structuredClone(builtInRules);
  edit(record);
  return record;
}

describe('rule data', () => {
  it('the built-in record passes and its validated copy equals it', () => {
    expect(() => checkBuiltInRules()).not.toThrow();
    expect(parseRules(builtInRules)).toEqual(builtInRules);
    expect(sceneHeadingRules).toEqual(builtInRules);
    expect(sceneHeadingRules.whitespace).toHaveLength(25);
    expect(sceneHeadingRules.whitespace).not.toContain('\u0085');
    expect(sceneHeadingRules.lineBreaks).toEqual(['\r\n', '\r', '\u2028', '\u2029', '\u0085', '\u000B', '\u000C']);
    expect(sceneHeadingRules.timeOfDay.words).toHaveLength(26);
    expect(sceneHeadingRules.pdf.falseCueNames).toHaveLength(34);
  });

  it('the validated copy is read-only', () => {
    expect(Object.isFrozen(sceneHeadingRules.setting.spellings[0])).toBe(true);
  });

  it.each<[string, (r: any) => void]>([
    ['a missing key', (r) => delete r.midLine],
    ['a missing nested key', (r) => delete r.prose.lowerCaseWordLimit],
    ['a wrong type', (r) => (r.printedNumber.letterBefore = 'yes')],
    ['an empty word list', (r) => (r.timeOfDay.words = [])],
    ['an empty string in a word list', (r) => r.continued.bare.push('')],
    ['version 2', (r) => (r.version = 2)],
    ['another pairFolds', (r) => (r.setting.pairFolds = 'EXT/INT')],
    ['folds other than INT or EXT', (r) => (r.setting.spellings[0].folds = 'EST')],
    ['a spelling of unknown kind', (r) => (r.setting.spellings[2].kind = 'triple')],
    ['a word spelling without its word', (r) => delete r.setting.spellings[4].word],
    ['a pair spelling without its joiners', (r) => delete r.setting.spellings[3].joiners],
    ['a class other than L or N', (r) => r.setting.forbiddenAfterBareSetting.classes.push('P')],
    ['a two-character one-character field', (r) => (r.fountain.dualCue = '^^')],
    ['an empty one-character field', (r) => (r.setting.period = '')],
    ['maxDigits 0', (r) => (r.printedNumber.maxDigits = 0)],
    ['a fractional count', (r) => (r.pdf.tabColumns = 2.5)],
    ['a suffix with 0 letters', (r) => (r.printedNumber.suffixes[0].minLetters = 0)],
    ['a zero bucket size', (r) => (r.pdf.bucketSize = 0)],
    ['an empty wordCharacters', (r) => (r.wordCharacters = '')],
  ])('refuses %s', (_, edit) => {
    expect(() => parseRules(variant(edit))).toThrow(/does not match its schema/);
  });

  it.each<[string, (r: any) => void]>([
    ['weldedMaxLetters 0', (r) => (r.printedNumber.weldedMaxLetters = 0)],
    ['no suffixes', (r) => (r.printedNumber.suffixes = [])],
    ['an empty about', (r) => (r.about = '')],
    ['no classes', (r) => (r.setting.forbiddenAfterBareSetting.classes = [])],
  ])('accepts %s', (_, edit) => {
    expect(() => parseRules(variant(edit))).not.toThrow();
  });

  it.each<[string, (r: any) => void, RegExp]>([
    ['a key the schema does not know', (r) => (r.prose.extra = 1), /rules\.prose\.extra/],
    ['a record the schema refuses', (r) => (r.printedNumber.maxDigits = 0), /does not match its schema/],
  ])("the build's check refuses a built-in record with %s", (_, edit, message) => {
    expect(() => checkBuiltInRules(variant(edit))).toThrow(message);
  });

  it('drops unknown keys from the validated copy', () => {
    const parsed = parseRules(
      variant((r) => {
        r.extra = true;
        r.prose.extra = 1;
        r.setting.spellings[0].extra = 'x';
      }),
    ) as any;
    expect(parsed.extra).toBeUndefined();
    expect(parsed.prose.extra).toBeUndefined();
    expect(parsed.setting.spellings[0].extra).toBeUndefined();
    expect(parsed.prose.lowerCaseWordLimit).toBe(3);
  });
});
