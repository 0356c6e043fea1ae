import { isAsciiLetter, isDigit } from './asciiUnits';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';

/**
 * The quick test in front of the heading head (`headingHeadPattern`): the
 * ways a match can open, read off the rule data once, so that most lines of
 * a script are turned away by their first characters and never meet the
 * pattern.
 *
 * A match opens with a digit of a printed number, with a letter in front of
 * a printed number's digit, or with the first three characters of a prefix
 * word or a setting, in either case: a word's own letters, what may follow a
 * word of a pair (its period, whitespace where the pair allows it, the
 * joiner) and what may follow those. What follows a word that is not part of
 * a pair is left open, as is everything after a word of one or two letters
 * that stands alone. A character outside ASCII is left to the pattern at any
 * of the three places, since its case-insensitive matching lets some of them
 * stand for ASCII letters (U+017F for S, U+212A for K); so is a line that
 * ends before its third character.
 */

/** The ASCII units that match the character case-insensitively (none for other characters). */
function asciiCaseUnits(ch: string): number[] {
  const unit = ch.charCodeAt(0);
  if (ch.length === 1 && unit < 0x80) return isAsciiLetter(unit) ? [unit & ~0x20, unit | 0x20] : [unit];
  // Outside ASCII, only a character whose case forms are ASCII letters (U+017F, U+212A) stands for one.
  const units: number[] = [];
  for (const variant of [ch, ch.toUpperCase(), ch.toLowerCase()]) {
    for (const form of [variant.toUpperCase(), variant.toLowerCase()]) {
      if (form.length === 1 && form.charCodeAt(0) < 0x80) units.push(form.charCodeAt(0));
    }
  }
  return units;
}

/** The ASCII units of the characters, each once. */
function unitsOf(chars: readonly string[]): number[] {
  return [...new Set(chars.flatMap(asciiCaseUnits))];
}

const everyAsciiUnit = Array.from({ length: 0x80 }, (_, unit) => unit);

// `headOpening` says for each ASCII unit how it can open a head where the
// unit after it is outside ASCII or missing: the flags below, none when it
// cannot. A letter in front of a printed number's digit is a matter of the
// pair, which `pairAnswers` holds.
const opensAlways = 1;
const opensBySpelling = 4;
const headOpening = new Uint8Array(0x80);
// For a pair of units that a spelling opens with, the third units it lets
// follow them, in the table `thirdTables[pairSlots[(first << 7) | second]]`.
const pairSlots = new Uint16Array(0x80 * 0x80);
const thirdTables: Uint8Array[] = [new Uint8Array(0x80)];
// True when a spelling opens with a unit outside ASCII that no ASCII unit
// stands for: then no line is turned away by its first unit.
let asciiOpenersOnly = true;
// What the first two units say when both are ASCII, so that most lines are
// answered by one read: `pairAnswers[first << 7 | second]`, 0 where the line
// is turned away.
const letThrough = 1;
const askThird = 2;
const pairAnswers = new Uint8Array(0x80 * 0x80);

/** Lets a head open with `first`, then one of `seconds`, then one of `thirds`; each as ASCII units. */
function allowOpening(first: string, seconds: readonly number[], thirds: readonly number[]): void {
  const firsts = asciiCaseUnits(first);
  if (first.charCodeAt(0) >= 0x80 && firsts.length === 0) asciiOpenersOnly = false;
  for (const a of firsts) {
    headOpening[a] |= opensBySpelling;
    for (const b of seconds) {
      const pair = (a << 7) | b;
      // A pair that opens a head whatever follows stays so.
      if (pairAnswers[pair] !== letThrough) pairAnswers[pair] = askThird;
      if (pairSlots[pair] === 0) pairSlots[pair] = thirdTables.push(new Uint8Array(0x80)) - 1;
      const thirdTable = thirdTables[pairSlots[pair]];
      for (const c of thirds) thirdTable[c] = 1;
    }
  }
}

/** Lets a word open a head, followed by `after` (as ASCII units) where it is shorter than three letters. */
function allowWord(word: string, after: readonly number[]): void {
  if (word.length === 1) allowOpening(word, after, everyAsciiUnit);
  else allowOpening(word[0], asciiCaseUnits(word[1]), word.length > 2 ? asciiCaseUnits(word[2]) : after);
}

for (let unit = 0; unit < 0x80; unit++) {
  if (isDigit(unit)) {
    headOpening[unit] = opensAlways;
    pairAnswers.fill(letThrough, unit << 7, (unit + 1) << 7);
  } else if (rules.printedNumber.letterBefore && isAsciiLetter(unit)) {
    pairAnswers.fill(letThrough, (unit << 7) | 0x30, (unit << 7) | 0x3a);
  }
}
for (const word of rules.printedNumber.prefixWords) allowWord(word, everyAsciiUnit);
for (const spelling of rules.setting.spellings) {
  if (spelling.kind === 'word') {
    allowWord(spelling.word, everyAsciiUnit);
    continue;
  }
  // A word of a pair is followed by its optional period, whitespace where the pair allows it, and the joiner.
  const spaces = spelling.spacesAroundJoiner ? unitsOf(rules.whitespace) : [];
  const joinerStarts = unitsOf(spelling.joiners.map((joiner) => joiner[0]));
  const period = unitsOf([rules.setting.period]);
  for (const word of spelling.words) {
    if (word.length > 1) {
      allowWord(word, [...period, ...spaces, ...joinerStarts]);
      continue;
    }
    // A one-letter word: its period, then whitespace or the joiner; whitespace, then more of it or the joiner.
    allowOpening(word, period, [...spaces, ...joinerStarts]);
    allowOpening(word, spaces, [...spaces, ...joinerStarts]);
    // The joiner, then its own second character, or whitespace or the first letter of the word after it.
    for (const joiner of spelling.joiners) {
      const next = joiner.length > 1 ? asciiCaseUnits(joiner[1]) : [...spaces, ...unitsOf(spelling.words.map((w) => w[0]))];
      allowOpening(word, asciiCaseUnits(joiner[0]), next);
    }
  }
}

if (!asciiOpenersOnly) pairAnswers.fill(letThrough);

/** `couldOpenHeadingFrom` where the first or second unit is outside ASCII or missing. */
function couldOpenHeadingOutsideAscii(first: number): boolean {
  if (!asciiOpenersOnly || first >= 0x80) return true;
  // No unit at all.
  if (!(first < 0x80)) return false;
  const opening = headOpening[first];
  // The second unit is no digit, and any spelling may go on with it.
  return (opening & opensAlways) !== 0 || (opening & opensBySpelling) !== 0;
}

/** False only when the heading head cannot match the text, as its first three characters tell. */
export function couldOpenHeading(text: string): boolean {
  return couldOpenHeadingFrom(text.charCodeAt(0), text.charCodeAt(1), text);
}

/**
 * `couldOpenHeading` of the text from its first and second units (NaN where
 * it has none), which a reader has already; the third is read from the text
 * only where those two could open a head.
 */
export function couldOpenHeadingFrom(first: number, second: number, text: string): boolean {
  if (!(first < 0x80 && second < 0x80)) return couldOpenHeadingOutsideAscii(first);
  const pair = (first << 7) | second;
  const answer = pairAnswers[pair];
  if (answer !== askThird) return answer === letThrough;
  // A third unit outside ASCII, or none, is the pattern's to judge.
  const third = text.charCodeAt(2);
  return !(third < 0x80) || thirdTables[pairSlots[pair]][third] === 1;
}
