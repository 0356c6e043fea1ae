import { isDigit } from './asciiUnits';
import { alternation, charClass, classBody, escapeRegex } from './regexBuilders';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { isWhitespaceUnit } from './whitespace';

/**
 * The pattern fragments of the recognisers, built once from the validated
 * rule data. Each fragment is a regular-expression source that other modules
 * may embed; the compiled patterns the recognisers run are below them.
 */

const chars = (entries: readonly string[]) => entries.join('');

/** The class body of the whitespace set. */
export const whitespaceChars = classBody(chars(rules.whitespace));
/** One whitespace character. */
export const whitespaceClass = `[${whitespaceChars}]`;
/** One character outside the whitespace set. */
export const nonWhitespaceClass = `[^${whitespaceChars}]`;

const wordCharClassBody = classBody(rules.wordCharacters);
/** A position not preceded by a word character. */
export const wordStartGuard = `(?<![${wordCharClassBody}])`;
/** A position not followed by a word character. */
export const wordEndGuard = `(?![${wordCharClassBody}])`;

/** The class body of the hyphen and the long dashes. */
export const dashChars = classBody(rules.separators.hyphen + chars(rules.separators.longDashes));

const ws = whitespaceClass;
const period = escapeRegex(rules.setting.period);
const hyphen = escapeRegex(rules.separators.hyphen);
const longDash = charClass(chars(rules.separators.longDashes));

/** A prefix word before a printed number ("SCENE", "SC.", "SC") and any whitespace after it. */
export const printedNumberPrefix = `${alternation(rules.printedNumber.prefixWords)}${ws}*`;

/**
 * A printed scene number: an optional letter, 1 to `maxDigits` digits, and
 * optionally one suffix of the rule data (joiner and letters), as in 12, A12,
 * 12A, 12-AB, 12/ABC.
 */
export function buildPrintedNumberPattern(maxDigits: number = rules.printedNumber.maxDigits): string {
  const { letterBefore, suffixes } = rules.printedNumber;
  const suffix = suffixes.map((s) => `${escapeRegex(s.joiner)}[A-Z]{${s.minLetters},${s.maxLetters}}`);
  const suffixPart = suffix.length > 0 ? `(?:${suffix.join('|')})?` : '';
  return `${letterBefore ? '[A-Z]?' : ''}[0-9]{1,${maxDigits}}${suffixPart}`;
}

/** A printed scene number of up to `maxDigits` digits. */
export const printedNumberPattern = buildPrintedNumberPattern();

/** One time-of-day word standing as a whole word. */
export const timeOfDayWordPattern = `${wordStartGuard}${alternation(rules.timeOfDay.words)}${wordEndGuard}`;

const terminator = `(?:${alternation(rules.printedNumber.terminators)})?`;

/**
 * A printed number in front of a heading (the number is group 1): optional
 * prefix word, the number, an optional terminator, an optional separator and
 * optionally the same number again.
 */
export const leadingNumberPattern =
  `(?:${printedNumberPrefix})?(${printedNumberPattern})${terminator}` +
  `(?:${ws}*${alternation(rules.printedNumber.separators)}${ws}*|${ws}+)?` +
  `(?:\\1${terminator}${ws}*)?`;

function spellingPattern(spelling: (typeof rules.setting.spellings)[number]): string {
  if (spelling.kind === 'word') return `${escapeRegex(spelling.word)}${period}?`;
  const word = `${alternation(spelling.words)}${period}?`;
  const joiner = alternation(spelling.joiners);
  const space = spelling.spacesAroundJoiner ? `${ws}*` : '';
  return `${word}${space}${joiner}${space}${word}`;
}

/** One setting of `setting.spellings`, the entries tried in list order. */
export const settingPattern = `(?:${rules.setting.spellings.map(spellingPattern).join('|')})`;

/** One character that may not directly follow a setting written without its period. */
export const forbiddenAfterBareSetting =
  '[' +
  rules.setting.forbiddenAfterBareSetting.classes.map((c) => `\\p{${c}}`).join('') +
  classBody(chars(rules.setting.forbiddenAfterBareSetting.chars)) +
  ']';

/**
 * The start of a heading, anchored: an optional leading printed number, the
 * setting (group 2), and then either the setting ended with the period or no
 * letter, number or apostrophe follows it. That last test follows the
 * alternatives inside group 2, period first (the optional period is greedy):
 * the alternatives are tried in order and backtracked into just as with the
 * test written into each of them, and the letter-and-number class, costly to
 * compile case-insensitively, is compiled once. The form needs no
 * look-behind: JavaScriptCore runs look-behind patterns far more slowly, and
 * this one meets every line that `couldOpenHeading` (./headingOpening.ts) lets through. It is the
 * definition, matched case-insensitively; the recognisers run its folded form
 * (./headingHead.ts).
 */
export const headingHeadPattern = buildHeadingHeadPattern(forbiddenAfterBareSetting);

/**
 * `headingHeadPattern` with `forbidden`, a bracketed class, as what may not
 * follow a setting without its period; without the leading printed number
 * when `leadingNumber` is false, the setting then being group 1.
 */
export function buildHeadingHeadPattern(forbidden: string, leadingNumber = true): string {
  const settled = `(?:${period}|(?!${forbidden}))`;
  const alternatives = rules.setting.spellings.map((spelling) => {
    if (spelling.kind === 'word') return escapeRegex(spelling.word);
    const words = alternation(spelling.words);
    const space = spelling.spacesAroundJoiner ? `${ws}*` : '';
    return `${words}${period}?${space}${alternation(spelling.joiners)}${space}${words}`;
  });
  return `^${leadingNumber ? `(?:${leadingNumberPattern})?` : ''}((?:${alternatives.join('|')})${settled})`;
}

/** A leading run of whitespace and after-setting punctuation. */
export const afterSettingRun = `^[${whitespaceChars}${classBody(chars(rules.separators.afterSetting))}]+`;

/**
 * The end of a text that names a time of day: a dash separator, text without
 * a dash, a time word, optionally a parenthesised part and a printed number,
 * an optional period, then the end.
 */
export const timeOfDayTailPattern =
  `(?:${ws}+${hyphen}+${ws}*|${ws}*${longDash}${ws}*)[^${dashChars}]*?${timeOfDayWordPattern}` +
  `(?:${ws}*\\([^)]*\\))?(?:${ws}+${printedNumberPattern})?${period}?${ws}*$`;

/**
 * The time-of-day tail as the recognisers search for it, without a
 * look-behind (JavaScriptCore runs those far more slowly): group 1 takes the
 * character before the tail, if any, which must not be whitespace, so the
 * tail itself starts at the match's index plus group 1's length; the guard
 * before the time word is folded into the text before it (empty, after a
 * separator that ends in whitespace or a dash, or ending in a character that
 * is neither a dash nor a word character). The matches are those of
 * `timeOfDayTailPattern` searched from the start of a whitespace run.
 */
export const timeOfDayTailFinder = new RegExp(
  `(^|${nonWhitespaceClass})(?:${ws}+${hyphen}+${ws}*|${ws}*${longDash}${ws}*)` +
    `(?:[^${dashChars}]*?[^${dashChars}${wordCharClassBody}])?${alternation(rules.timeOfDay.words)}${wordEndGuard}` +
    `(?:${ws}*\\([^)]*\\))?(?:${ws}+${printedNumberPattern})?${period}?${ws}*$`,
  'iu',
);

const mark = escapeRegex(rules.fountain.sceneNumberMark);
/** A scene-number mark #…# at the end of a text. */
export const fountainNumberTail = `${ws}*${mark}[^${classBody(rules.fountain.sceneNumberMark)}\\n]+${mark}${ws}*$`;

/** A number written onto the last word, as in DAY12 or DAY12A. */
export const weldedNumberTail =
  `(?<=\\p{L})[0-9]{1,${rules.printedNumber.weldedMaxDigits}}[A-Z]{0,${rules.printedNumber.weldedMaxLetters}}` +
  `(?:${ws}+${printedNumberPattern})?${period}?${ws}*$`;

/**
 * A CONTINUED mark at the end of a text, in parentheses or bare, optionally
 * followed by a printed number. (The trailing part is written so that a long
 * whitespace run is crossed once, never re-scanned.)
 */
export const continuedMarkPattern =
  `(?:\\(${ws}*${alternation(rules.continued.inParens)}${ws}*\\)|${wordStartGuard}${alternation(rules.continued.bare)})` +
  `${ws}*(?:${printedNumberPattern}${period}?${ws}*)?$`;

// The quick tests below run on every heading of a script, most of them on a
// fresh page before any of it is optimised, so they leave the scanning to the
// engine's string and pattern built-ins rather than loop over characters.
const nonAsciiUnit = /[^\u0000-\u007f]/;
const digitUnit = /[0-9]/;

// Asked only of ASCII text, where matching without regard to case is the upper-cased text's.
const bareContinuedFinder = rules.continued.bare.length > 0 ? new RegExp(alternation(rules.continued.bare), 'i') : undefined;
const bareContinuedInAscii = rules.continued.bare.every((word) => !holdsNonAscii(word));

/** True when the text holds a unit outside ASCII. */
export function holdsNonAscii(text: string): boolean {
  return nonAsciiUnit.test(text);
}

/**
 * False only when `continuedMarkPattern` cannot match in the text: it holds
 * no ")" and no bare CONTINUED word in any letter case. Most headings are
 * turned away without running the pattern.
 */
export function couldHoldContinuedMark(text: string): boolean {
  // Outside ASCII, case-insensitive matching is the pattern's to judge (U+017F stands for S).
  if (!bareContinuedInAscii || text.includes(')') || holdsNonAscii(text)) return true;
  return bareContinuedFinder !== undefined && bareContinuedFinder.test(text);
}

/**
 * False only when a printed number cannot end the text after whitespace, an
 * optional period and whitespace (`trailingNumberPattern`): its last word
 * holds no digit.
 */
export function couldEndWithNumber(text: string): boolean {
  if (!digitUnit.test(text)) return false;
  let end = text.length;
  while (end > 0 && isWhitespaceUnit(text.charCodeAt(end - 1))) end--;
  for (let i = end - 1; i >= 0; i--) {
    const unit = text.charCodeAt(i);
    if (isWhitespaceUnit(unit)) return false;
    if (isDigit(unit)) return true;
  }
  return false;
}

/** A printed number at the end of a text. */
export const trailingNumberPattern = `${ws}+${printedNumberPattern}${period}?${ws}*$`;

/** A setting that starts a heading in the middle of a line. */
export const midLineMarkerPattern = `${wordStartGuard}${alternation(rules.midLine.markers)}`;

/**
 * The shape of a character cue, matched against the whole line: a name that
 * holds a letter of any script and no lower-case letter and no "(", then any
 * number of parenthesised extensions (in any letter case), then the end.
 */
export const cuePattern = `^(?=[^(]*\\p{L})([^(\\p{Ll}${whitespaceChars}](?:[^(\\p{Ll}]*[^(\\p{Ll}${whitespaceChars}])?)((?:${ws}*\\([^)]*\\))+)?${ws}*$`;

/**
 * A search for a pattern that opens with a whitespace run, started only where
 * such a run begins. Every match of the plain pattern inside a run has one
 * that starts at the run's first character, so the leftmost match is the
 * same; the guard only spares the engine from re-scanning the run from each
 * of its characters.
 */
function fromRunStart(source: string): string {
  return `(?<!${ws})(?:${source})`;
}

/** The compiled patterns, built once. */
export const compiled = {
  timeOfDayTail: new RegExp(fromRunStart(timeOfDayTailPattern), 'iu'),
  fountainNumberTail: new RegExp(fromRunStart(fountainNumberTail), 'u'),
  weldedNumberTail: new RegExp(weldedNumberTail, 'u'),
  continuedMark: new RegExp(continuedMarkPattern, 'iu'),
  trailingNumber: new RegExp(fromRunStart(trailingNumberPattern), 'iu'),
  midLineMarker: new RegExp(midLineMarkerPattern, 'giu'),
  // A pre-test without the guard: JavaScriptCore runs look-behind patterns slowly.
  anyMidLineMarker: new RegExp(alternation(rules.midLine.markers), 'iu'),
  pairJoiner: new RegExp(
    `${ws}*${alternation([...new Set(rules.setting.spellings.flatMap((s) => (s.kind === 'pair' ? s.joiners : [])))])}${ws}*`,
    'u',
  ),
  spacedHyphenRun: new RegExp(`${ws}${hyphen}+${ws}`, 'u'),
  leadingHyphen: new RegExp(`^${ws}*${hyphen}`, 'u'),
  transitionShape: /^[A-Z][A-Z ]*TO:$/,
  anyDash: new RegExp(`[${dashChars}]`, 'u'),
} as const;
