import { isAsciiCapital, isAsciiLowerCase, isDigit } from './asciiUnits';
import { buildHeadingHeadPattern, forbiddenAfterBareSetting, holdsNonAscii } from './patterns';
import { classBody } from './regexBuilders';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { unitFlags } from './whitespace';

/**
 * The head of a scene heading, found as `headingHeadPattern` finds it when
 * matched case-insensitively, but with a pattern that is neither
 * case-insensitive nor Unicode-aware. Compiling the definition costs a fresh
 * page some milliseconds at its first heading (the letter-and-number class
 * and the case closure of every class); the folded form costs a fraction.
 *
 * The line is folded unit for unit, so that every position keeps its place:
 * - ASCII letters to capitals, and the two letters outside ASCII that match
 *   ASCII ones case-insensitively to those capitals (U+017F to S, U+212A to K);
 * - every other letter or number outside ASCII, as the definition's class of
 *   what may not follow a bare setting reads it (case-insensitively), to
 *   `foldedLetter`, a lower-case letter, which no folded line holds otherwise;
 *   an astral one by its first unit, its second kept;
 * - everything else kept.
 * The folded pattern spells its words in capitals and reads `foldedLetter`
 * where the definition reads a letter or number outside ASCII. Only a line
 * with such a character outside the units the pattern spells asks that class
 * what it is, so most scripts never compile it.
 */

/** A heading head: where it ends in the line, the setting as written and the printed number in front of it as written. */
export interface HeadingHead {
  readonly end: number;
  readonly settingText: string;
  readonly printedNumber: string | undefined;
}

/** What a letter or number outside ASCII folds to. */
export const foldedLetter = 'x';

const asciiCaseFolds = new Map([
  [0x017f, 'S'],
  [0x212a, 'K'],
]);

const { chars: forbiddenChars, classes: forbiddenClasses } = rules.setting.forbiddenAfterBareSetting;
const asciiOfClass: Record<(typeof forbiddenClasses)[number], string> = { L: 'A-Z', N: '0-9' };

/** The folded form of `forbiddenAfterBareSetting`. */
export const foldedForbiddenAfterSetting = `[${forbiddenClasses.map((c) => asciiOfClass[c]).join('')}${foldedLetter}${classBody(forbiddenChars.join(''))}]`;

/** The heading head for folded lines. */
export const foldedHeadingHeadPattern = buildHeadingHeadPattern(foldedForbiddenAfterSetting);
// Most heading heads hold no printed number; the whole pattern, which costs
// more to compile, waits for a line that may open with one. Without a number
// the head is the setting alone, from the line's start to where the sticky
// test stops, so no match record is built for it.
const foldedSettingHead = new RegExp(buildHeadingHeadPattern(foldedForbiddenAfterSetting, false), 'y');
let foldedHead: RegExp | undefined;

const { letterBefore, prefixWords } = rules.printedNumber;

/**
 * False only when the folded line cannot open with a printed number: one
 * opens with a digit, with a capital and a digit, or with a prefix word.
 */
function mayOpenWithNumber(folded: string): boolean {
  const first = folded.charCodeAt(0);
  if (isDigit(first)) return true;
  if (letterBefore && isAsciiCapital(first) && isDigit(folded.charCodeAt(1))) return true;
  for (let i = 0; i < prefixWords.length; i++) if (folded.startsWith(prefixWords[i])) return true;
  return false;
}

/** The units outside ASCII that the pattern spells, none of them a letter or number: they fold to themselves unread. */
export const spelledUnits = [
  ...rules.whitespace,
  ...forbiddenChars,
  ...rules.printedNumber.separators,
  ...rules.printedNumber.terminators,
  ...rules.setting.spellings.flatMap((s) => (s.kind === 'pair' ? s.joiners : [])),
].filter((unit) => unit.charCodeAt(0) >= 0x80);
const keptUnits = unitFlags(spelledUnits);

let forbiddenTest: RegExp | undefined;

/** True when the definition's class reads the character (one code point) as one that may not follow a bare setting. */
function isForbiddenAfterSetting(ch: string): boolean {
  forbiddenTest ??= new RegExp(`^${forbiddenAfterBareSetting}`, 'iu');
  return forbiddenTest.test(ch);
}

/** The line folded for `foldedHeadingHeadPattern`, as long as the line. */
export function foldForHeadingHead(line: string): string {
  if (!holdsNonAscii(line)) return line.toUpperCase();
  let folded = '';
  for (let i = 0; i < line.length; i++) {
    const unit = line.charCodeAt(i);
    if (unit < 0x80) {
      folded += isAsciiLowerCase(unit) ? String.fromCharCode(unit - 0x20) : line[i];
      continue;
    }
    const ascii = asciiCaseFolds.get(unit);
    if (ascii !== undefined) folded += ascii;
    else if (keptUnits[unit] === 1) folded += line[i];
    else {
      const width = (line.codePointAt(i) as number) > 0xffff ? 2 : 1;
      const ch = line.slice(i, i + width);
      folded += isForbiddenAfterSetting(ch) ? foldedLetter + ch.slice(1) : ch;
      i += width - 1;
    }
  }
  return folded;
}

/** The heading head at the start of the trimmed line, as `headingHeadPattern` matches it case-insensitively; none when it has none. */
export function matchHeadingHead(line: string): HeadingHead | undefined {
  const folded = foldForHeadingHead(line);
  if (!mayOpenWithNumber(folded)) {
    foldedSettingHead.lastIndex = 0;
    if (!foldedSettingHead.test(folded)) return undefined;
    const end = foldedSettingHead.lastIndex;
    return { end, settingText: line.slice(0, end), printedNumber: undefined };
  }
  const head = (foldedHead ??= new RegExp(foldedHeadingHeadPattern)).exec(folded);
  if (!head) return undefined;
  const end = head[0].length;
  const number = head[1];
  const setting = head[2];
  // Nothing in front of the number holds a digit, so its first place in the match is its own.
  const numberStart = number === undefined ? -1 : head[0].indexOf(number);
  return {
    end,
    // The setting closes the match.
    settingText: line.slice(end - setting.length, end),
    printedNumber: number === undefined ? undefined : line.slice(numberStart, numberStart + number.length),
  };
}
