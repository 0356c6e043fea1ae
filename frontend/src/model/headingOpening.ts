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

// `headOpening` says for each ASCII unit how it can open a head: the flags below, none when it cannot.
const opensAlways = 1;
const opensBeforeDigit = 2;
const opensBySpelling = 4;
const headOpening = new Uint8Array(0x80);
// For an opening unit, the second units a spelling lets follow it; for an
// opening pair, the third units, in the table `thirdTables[pairSlots[first * 0x80 + second]]`.
const headSeconds: (Uint8Array | undefined)[] = [];
const pairSlots = new Uint16Array(0x80 * 0x80);
const thirdTables: Uint8Array[] = [new Uint8Array(0x80)];
// True when a spelling opens with a unit outside ASCII that no ASCII unit
// stands for: then no line is turned away by its first unit.
let asciiOpenersOnly = true;

/** Lets a head open with `first`, then one of `seconds`, then one of `thirds`; each as ASCII units. */
function allowOpening(first: string, seconds: readonly number[], thirds: readonly number[]): void {
  const firsts = asciiCaseUnits(first);
  if (first.charCodeAt(0) >= 0x80 && firsts.length === 0) asciiOpenersOnly = false;
  for (const a of firsts) {
    headOpening[a] |= opensBySpelling;
    const secondTable = (headSeconds[a] ??= new Uint8Array(0x80));
    for (const b of seconds) {
      secondTable[b] = 1;
      const pair = a * 0x80 + b;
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
  if (isDigit(unit)) headOpening[unit] = opensAlways;
  else if (rules.printedNumber.letterBefore && isAsciiLetter(unit)) headOpening[unit] = opensBeforeDigit;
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
  if (!asciiOpenersOnly || first >= 0x80) return true;
  const opening = headOpening[first];
  if (opening === 0) return false;
  if ((opening & opensAlways) !== 0) return true;
  // A letter in front of a printed number.
  if ((opening & opensBeforeDigit) !== 0 && second >= 0x30 && second <= 0x39) return true;
  if ((opening & opensBySpelling) === 0) return false;
  if (Number.isNaN(second) || second >= 0x80) return true;
  if ((headSeconds[first] as Uint8Array)[second] !== 1) return false;
  const third = text.charCodeAt(2);
  return Number.isNaN(third) || third >= 0x80 || thirdTables[pairSlots[first * 0x80 + second]][third] === 1;
}
