import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { capitalisedSuffixes, countLowerCaseWords, holdsCapitalsOnly, holdsLetter, isCapitalisedText } from './capitalisation';
import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker, dropEmptyColumnSections, dropStrayMarkers, isColumnMarker, repairColumnSections } from './columns';
import { mayOpenCommentIn } from './classifyLines';
import { makeElement } from './elements';
import { matchCue } from './cue';
import { foldedLetter, matchHeadingHead, spelledUnits } from './headingHead';
import { couldOpenHeading } from './headingOpening';
import {
  afterSettingRun,
  compiled,
  couldHoldContinuedMark,
  couldEndWithNumber,
  cuePattern,
  forbiddenAfterBareSetting,
  headingHeadPattern,
  leadingNumberPattern,
  settingPattern,
  fountainNumberTail,
  timeOfDayTailPattern,
  trailingNumberPattern,
  whitespaceChars,
} from './patterns';
import {
  afterSettingRunEnd,
  endsWithAskOrExclaim,
  hasMidLineHeadingMarker,
  headingIdentity,
  matchSceneHeadingShape,
  timeOfDayTailStart,
} from './recognisers';
import { couldBeTransition, isTransitionLine, isUpperCaseColonLine, transitionWords } from './transitions';
import { splitAtWhitespace, trimWhitespace } from './whitespace';

// The hand-written and guarded matchers against the plain definitions they
// stand in for, over texts built from the pieces that matter to them.

const pieces = [
  'INT.', 'EXT.', 'I/E.', 'INT/EXT.', 'INT', ' ', '  ', '\t', '\u00a0', '\u3000', '\u0085', '(', ')', '((', 'a', 'B',
  'day', 'DAY', 'NIGHT', 'LATER', 'PRE-DAWN', '-', '--', '\u2014', '\u2013', '#', '12', '3A', '5', '.', '?', '!', '"',
  "'", '\u2019', ')]', '\u00e9', '\u00c9', '\u{1D400}', '\u{1D41A}', '\uD800', 'CONTINUED', "CONT'D", 'SCENE', ':',
  ',', 'x', 'Kitchen', 'BOB', "O'B", 'V.O.',
];
const text = fc.array(fc.constantFrom(...pieces), { maxLength: 14 }).map((parts) => parts.join(''));
const runs = { numRuns: 3000 };

function plainIsCapitalised(t: string): boolean {
  if (!/\p{L}/u.test(t)) return false;
  return !splitAtWhitespace(t.replace(/\([^)]*\)/g, ' ')).some((p) => /^[^\p{L}\p{N}]*\p{Ll}/u.test(p));
}

function plainEndsWithAsk(t: string): boolean {
  return /[?!]["'\u201D\u2019)\]]*$/u.test(t);
}

const afterSettingPattern = new RegExp(afterSettingRun, 'u');

function plainMidLine(line: string): boolean {
  for (const found of line.matchAll(new RegExp(compiled.midLineMarker.source, 'giu'))) {
    const after = trimWhitespace(line.slice(found.index + found[0].length).replace(afterSettingPattern, ''));
    if (after === '' || (plainIsCapitalised(after) && !plainEndsWithAsk(after))) return true;
  }
  return false;
}

const firstMatch = (re: RegExp, t: string) => {
  const m = re.exec(t);
  return m && [m.index, m[0]];
};

describe('fast paths agree with the plain definitions', () => {
  it('isCapitalisedText, for the whole text and for every suffix', () => {
    fc.assert(
      fc.property(text, (t) => {
        expect(isCapitalisedText(t)).toBe(plainIsCapitalised(t));
        const suffixes = capitalisedSuffixes(t);
        for (let p = 0; p <= t.length; p++) {
          if ((t.charCodeAt(p) & 0xfc00) === 0xdc00 && (t.charCodeAt(p - 1) & 0xfc00) === 0xd800) continue;
          expect(suffixes.capitalisedFrom(p), `from ${p}`).toBe(plainIsCapitalised(t.slice(p)));
        }
      }),
      runs,
    );
  });

  it('countLowerCaseWords, up to its limit', () => {
    fc.assert(
      fc.property(text, fc.integer({ min: 1, max: 4 }), (t, limit) => {
        const plain = splitAtWhitespace(t).filter((w) => /^[^\p{L}\p{N}]*\p{Ll}/u.test(w)).length;
        expect(countLowerCaseWords(t, limit)).toBe(Math.min(plain, limit));
      }),
      runs,
    );
  });

  it('endsWithAskOrExclaim and the mid-line heading test', () => {
    fc.assert(
      fc.property(text, (t) => {
        expect(endsWithAskOrExclaim(t)).toBe(plainEndsWithAsk(t));
        expect(hasMidLineHeadingMarker(t)).toBe(plainMidLine(t));
      }),
      runs,
    );
  });

  it('the mid-line test past the first few setting words', () => {
    const many = fc.array(fc.constantFrom('INT. ', 'EXT. ', 'a ', 'B ', '(x ', ') ', '? ', '\u00e9 '), { maxLength: 30 });
    fc.assert(
      fc.property(many, (parts) => {
        const t = parts.join('');
        expect(hasMidLineHeadingMarker(t)).toBe(plainMidLine(t));
      }),
      runs,
    );
  });

  it('the cue reader and the cue pattern', () => {
    const cue = new RegExp(cuePattern, 'u');
    const name = fc
      .array(fc.constantFrom('B', 'O', '2', ' ', '  ', '.', "'", '-', '(', ')', 'V.O.', '\t', 'x', '!', '\u2019'), {
        maxLength: 10,
      })
      .map((p) => p.join(''));
    fc.assert(
      fc.property(name, (t) => {
        const m = cue.exec(t);
        const got = matchCue(t);
        expect(got ? [got.name, got.extension] : null).toEqual(m && [m[1], m[2]]);
      }),
      runs,
    );
  });

  it('tails searched from the start of a whitespace run find the plain first match', () => {
    const plain = [
      [compiled.timeOfDayTail, new RegExp(timeOfDayTailPattern, 'iu')],
      [compiled.trailingNumber, new RegExp(trailingNumberPattern, 'iu')],
      [compiled.fountainNumberTail, new RegExp(fountainNumberTail, 'u')],
    ] as const;
    fc.assert(
      fc.property(text, (t) => {
        for (const [guarded, original] of plain) {
          expect(firstMatch(guarded, t), original.source).toEqual(firstMatch(original, t));
        }
        expect(timeOfDayTailStart(t)).toBe(plain[0][1].exec(t)?.index ?? -1);
      }),
      runs,
    );
  });

  it('the heading head needs no look-behind to find what the plain head finds', () => {
    const plain = new RegExp(
      `^(?:${leadingNumberPattern})?(${settingPattern})(?:(?<=\\.)|(?!${forbiddenAfterBareSetting}))`,
      'iu',
    );
    const head = new RegExp(headingHeadPattern, 'iu');
    const headPieces = ['INT', 'EXT', 'EST', 'INTERIOR', 'I', 'E', '.', '/', ' / ', '-', '\u2014', 'SC.', '12', '4A'];
    // Lower case, letters that fold to ASCII ones (U+017F, U+212A) and other openers for the quick test.
    const openers = ['int', 'sc', 'scene', 'b', 'k', '\u017f', '\u212a', '\u00e9', '(', '"', '9'];
    const line = fc
      .array(fc.constantFrom(...headPieces, ...openers, ')', ':', ' ', "'", 'x', 'X', '2'), { maxLength: 8 })
      .map((p) => p.join(''));
    fc.assert(
      fc.property(line, (t) => {
        const a = head.exec(t);
        const b = plain.exec(t);
        expect(a && [a[0], a[1], a[2]]).toEqual(b && [b[0], b[1], b[2]]);
        if (a) expect(couldOpenHeading(t), 'the quick test lets the line through').toBe(true);
      }),
      runs,
    );
  });

  describe('the folded heading head and the case-insensitive definition', () => {
    const definition = new RegExp(headingHeadPattern, 'iu');
    const expected = (t: string) => {
      const m = definition.exec(t);
      return m ? { end: m[0].length, settingText: m[2], printedNumber: m[1] } : undefined;
    };

    it('find the same head, setting and printed number', () => {
      // Letter case, the letters that fold to ASCII ones, letters and numbers outside ASCII (astral
      // ones too), a mark that folds to a letter, the folded stand-in itself, lone surrogates and
      // repeated printed numbers.
      const headPieces = [
        'INT', 'int', 'Ext', 'EST', 'INTERIOR', 'exterior', 'I', 'e', '.', '/', ' / ', '-', '\u2013', '\u2014',
        'SC.', 'sc', 'Scene', '12', '4A', '4a', '12a', '12-b', '3/X', ')', ':', ' ', '\u00a0', "'", '\u2019',
        '\u017f', '\u212a', '\u212ant', '\u00e9', '\u00c9', '\u0345', '\u0661', '\u2160', '\u{1D400}', '\u{1F600}',
        '\uD800', '\uDC00', foldedLetter, 'X', 'k', '2', 'HOUSE',
      ];
      const line = fc.array(fc.constantFrom(...headPieces), { maxLength: 9 }).map((p) => p.join(''));
      fc.assert(
        fc.property(line, (t) => {
          expect(matchHeadingHead(t), JSON.stringify(t)).toEqual(expected(t));
        }),
        { numRuns: 20000 },
      );
    });

    it('read every character the same after a setting, in front of one and in a printed number', () => {
      const places = [(c: string) => `INT${c}HOUSE`, (c: string) => `E${c}T. HOUSE`, (c: string) => `1${c}2 ${c}1${c}2 EXT`];
      for (let code = 0; code <= 0x10ffff; code++) {
        const c = String.fromCodePoint(code);
        for (const place of code <= 0xffff ? places : places.slice(0, 1)) {
          const t = place(c);
          const got = matchHeadingHead(t);
          const want = expected(t);
          if (got?.end !== want?.end || got?.settingText !== want?.settingText || got?.printedNumber !== want?.printedNumber) {
            expect(got, `U+${code.toString(16)} in ${JSON.stringify(t)}`).toEqual(want);
          }
        }
      }
    });

    it('rest on units the pattern spells that are neither letters nor numbers', () => {
      for (const unit of spelledUnits) expect(unit, unit).not.toMatch(/[\p{L}\p{N}]/iu);
    });
  });

  it('the quick heading test lets through every opening of two characters that the head can match', () => {
    const head = new RegExp(headingHeadPattern, 'iu');
    const units = [...Array.from({ length: 0x80 }, (_, u) => String.fromCharCode(u)), '\u017f', '\u212a', '\u00e9', '\u00a0', '\u2013', '\u3000'];
    const tails = ['', ' HOUSE', '. HOUSE', 'T. HOUSE', 'NT. HOUSE', '/E. HOUSE', ' / EXT. HOUSE', '.-EXT. HOUSE', 'TERIOR: HOUSE', 'C. 12 INT. HOUSE', 'ENE 4A: INT. HOUSE', '2 INT. HOUSE'];
    for (const first of units) {
      for (const second of units) {
        for (const tail of tails) {
          const t = first + second + tail;
          if (head.test(t)) expect(couldOpenHeading(t), JSON.stringify(t)).toBe(true);
        }
      }
    }
  });

  it('the quick heading test lets through every opening of three characters that the head can match', () => {
    const head = new RegExp(headingHeadPattern, 'iu');
    const units = [...Array.from({ length: 0x80 }, (_, u) => String.fromCharCode(u)), '\u017f', '\u212a', '\u00e9', '\u00a0', '\u2013', '\u3000'];
    const tails = ['', ' HOUSE', '. HOUSE', 'T. HOUSE', 'ERIOR: HOUSE', '/EXT. HOUSE', ' / E. HOUSE', '/ E. HOUSE', 'E. HOUSE', 'NE 4A: INT. HOUSE', ' 12 INT. HOUSE', '2 INT. HOUSE', 'XT. HOUSE'];
    // Pairs that open with a digit, or with a letter before a digit, pass on their first two characters.
    const pairs = units.flatMap((first) => units.map((second) => first + second)).filter((pair) => couldOpenHeading(pair) && !/^[0-9]|^[A-Za-z][0-9]/.test(pair));
    expect(pairs.length).toBeGreaterThan(0);
    let turnedAway = 0;
    for (const pair of pairs) {
      for (const third of units) {
        for (const tail of tails) {
          const t = pair + third + tail;
          if (head.test(t)) expect(couldOpenHeading(t), JSON.stringify(t)).toBe(true);
          else if (!couldOpenHeading(t)) turnedAway++;
        }
      }
    }
    // The third character is read at all: "INES", "I don't" and the like go no further.
    expect(turnedAway).toBeGreaterThan(0);
    expect(couldOpenHeading('INES')).toBe(false);
    expect(couldOpenHeading("I don't know.")).toBe(false);
  });

  it('the after-setting run as the table reads it and as the pattern matches it', () => {
    fc.assert(
      fc.property(text, fc.nat(), (t, at) => {
        const start = t.length === 0 ? 0 : at % t.length;
        const found = afterSettingPattern.exec(t.slice(start));
        expect(afterSettingRunEnd(t, start)).toBe(start + (found ? found[0].length : 0));
      }),
      runs,
    );
  });

  it('the quick tests before the CONTINUED mark and the trailing number never turn away a match', () => {
    const marks = fc
      .array(fc.constantFrom(...pieces, 'continued', 'Continued:', 'CONTINUEd', 'CONTINUED:', '(cont)', '\u017fc', 'CONTINUE', 'D', '7', '(', ' ', '4b.', '\u212a9'), { maxLength: 8 })
      .map((parts) => parts.join(''));
    fc.assert(
      fc.property(marks, (t) => {
        if (new RegExp(compiled.continuedMark.source, 'iu').test(t)) expect(couldHoldContinuedMark(t)).toBe(true);
        if (new RegExp(trailingNumberPattern, 'iu').test(t)) expect(couldEndWithNumber(t)).toBe(true);
      }),
      runs,
    );
  });

  it('the letter tests and the Unicode letter classes', () => {
    fc.assert(
      fc.property(text, (t) => {
        expect(holdsLetter(t)).toBe(/\p{L}/u.test(t));
        expect(holdsCapitalsOnly(t)).toBe(/\p{L}/u.test(t) && !/\p{Ll}/u.test(t));
      }),
      runs,
    );
  });

  it('the column repair in one reading and the two repairs it stands for', () => {
    const texts = [columnsStartMarker, columnSeparatorMarker, columnsEndMarker, ` ${columnSeparatorMarker}\t`, 'a', '', ' '];
    const list = fc.array(fc.tuple(fc.constantFrom('action', 'character', 'dialogue') as fc.Arbitrary<'action'>, fc.constantFrom(...texts)), { maxLength: 14 });
    fc.assert(
      fc.property(list, (pairs) => {
        const elements = pairs.map(([kind, t]) => makeElement(kind, t));
        expect(repairColumnSections(elements)).toEqual(dropEmptyColumnSections(dropStrayMarkers(elements)));
      }),
      runs,
    );
  });

  it('the search of a whole text for comment openings and the test of each of its lines', () => {
    const parts = fc.array(
      fc.constantFrom(columnsStartMarker, columnSeparatorMarker, columnsEndMarker, ' ', '\n', '/*', '*/', '[[', ']]', '/', '[', 'a', '*'),
      { maxLength: 12 },
    );
    fc.assert(
      fc.property(parts, (p) => {
        const t = p.join('');
        const anyLine = t.split('\n').some((line) => (line.includes('/*') || line.includes('[[')) && !isColumnMarker(line));
        expect(mayOpenCommentIn(t), JSON.stringify(t)).toBe(anyLine);
      }),
      runs,
    );
  });

  it('the quick transition test never turns away a transition or colon line', () => {
    const phrase = fc.array(fc.constantFrom(...transitionWords, ...pieces, 'TO:', 'CUT TO:', ':', '.', ' '), { maxLength: 5 });
    fc.assert(
      fc.property(phrase, (parts) => {
        const t = parts.join('');
        if (isTransitionLine(t) || isUpperCaseColonLine(t)) expect(couldBeTransition(trimWhitespace(t))).toBe(true);
      }),
      runs,
    );
  });

  it('heading identity collapses separator runs like the plain pattern', () => {
    const separatorRun = new RegExp(`[${whitespaceChars}.:,;\\-\u2013\u2014]+`, 'gu');
    fc.assert(
      fc.property(text, (t) => {
        const match = matchSceneHeadingShape(`INT. ${t}`);
        if (!match) return;
        const plain = trimWhitespace(
          `${match.setting} ${match.rest}`
            .replace(new RegExp(compiled.continuedMark.source, 'iu'), '')
            .replace(new RegExp(trailingNumberPattern, 'iu'), '')
            .replace(separatorRun, ' '),
        ).toUpperCase();
        expect(headingIdentity(match)).toBe(plain);
      }),
      runs,
    );
  });
});
