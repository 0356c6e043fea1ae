import { holdsNonAscii } from './patterns';
import { classBody } from './regexBuilders';
import { sceneHeadingRules } from './rules/sceneHeadingRules';
import { isWhitespaceUnit } from './whitespace';

/**
 * Answers `isCapitalisedText` for every suffix of one text in constant time
 * each, after one linear pass. The mid-line heading test asks it of the text
 * after each setting word of a line; asking the plain test once per word
 * would re-read the rest of the line each time.
 *
 * The plain test: the text holds a letter, and once every parenthesised part
 * (an opening parenthesis up to the next closing one) is replaced by a space,
 * no whitespace-separated piece begins, after characters that are neither
 * letters nor numbers, with a lower-case letter.
 */

const OTHER = 0;
const WHITE = 1;
const OPEN = 2;
const CLOSE = 3;
const LOWER = 4;
const LETTER = 5;
const NUMBER = 6;

const asciiWhitespace = classBody(sceneHeadingRules.whitespace.filter((unit) => unit.charCodeAt(0) < 0x80).join(''));
const asciiLetter = /[A-Za-z]/;
// A word whose first letter or digit, after other characters, is a lower-case letter.
const asciiLowerCaseWordStart = new RegExp(`(?:^|[${asciiWhitespace}])[^A-Za-z0-9${asciiWhitespace}]*[a-z]`);

const lowerCase = /\p{Ll}/u;
const letter = /\p{L}/u;
const number = /\p{N}/u;

/**
 * True when the text holds a Unicode letter. Text in ASCII is read without
 * the pattern, whose letter class is costly to build the first time it runs.
 */
export function holdsLetter(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0x80) return letter.test(text);
    if ((unit >= 0x41 && unit <= 0x5a) || (unit >= 0x61 && unit <= 0x7a)) return true;
  }
  return false;
}

/**
 * True when the text, up to `end`, holds a Unicode letter and no lower-case
 * one; ASCII text is read without the patterns.
 */
export function holdsCapitalsOnly(text: string, end = text.length): boolean {
  let letters = false;
  for (let i = 0; i < end; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0x80) {
      const part = end === text.length ? text : text.slice(0, end);
      return letter.test(part) && !lowerCase.test(part);
    }
    if (unit >= 0x61 && unit <= 0x7a) return false;
    if (unit >= 0x41 && unit <= 0x5a) letters = true;
  }
  return letters;
}

function classOf(ch: string, unit: number): number {
  if (unit < 0x80) {
    if (unit >= 0x61 && unit <= 0x7a) return LOWER;
    if (unit >= 0x41 && unit <= 0x5a) return LETTER;
    if (unit >= 0x30 && unit <= 0x39) return NUMBER;
    return OTHER;
  }
  if (lowerCase.test(ch)) return LOWER;
  if (letter.test(ch)) return LETTER;
  return number.test(ch) ? NUMBER : OTHER;
}

/** True when a surrogate pair starts at i. */
function isPairAt(text: string, i: number): boolean {
  return (text.charCodeAt(i) & 0xfc00) === 0xd800 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00;
}

/** The class of the code point that starts at i. */
function classAt(text: string, i: number): number {
  return isPairAt(text, i) ? classOf(text.slice(i, i + 2), 0xd800) : classOf(text[i], text.charCodeAt(i));
}

/**
 * True when the text holds a letter and no whitespace-separated piece of it
 * (parenthesised parts left out) begins, after non-letters and non-numbers,
 * with a lower-case letter. Title case counts as capitalised; a piece that
 * begins with a digit never counts as lower-case.
 */
export function isCapitalisedText(text: string): boolean {
  // Text in ASCII without parentheses is read by two small patterns.
  if (!holdsNonAscii(text) && !text.includes('(')) return asciiLetter.test(text) && !asciiLowerCaseWordStart.test(text);
  if (!holdsLetter(text)) return false;
  const lastClose = text.lastIndexOf(')');
  let leading = true; // before the first letter or number of the current piece
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (isWhitespaceUnit(unit)) {
      leading = true;
    } else if (unit === 0x28 && lastClose > i) {
      i = text.indexOf(')', i + 1); // the parenthesised part reads as a space
      leading = true;
    } else if (leading) {
      const cls = classAt(text, i);
      if (cls === LOWER) return false;
      if (cls !== OTHER) leading = false;
      if (isPairAt(text, i)) i++;
    }
  }
  return true;
}

/**
 * How many whitespace-separated words of the text begin, after non-letters
 * and non-numbers, with a lower-case letter, counting no further than `limit`.
 */
export function countLowerCaseWords(text: string, limit: number): number {
  let count = 0;
  let leading = true;
  for (let i = 0; i < text.length && count < limit; i++) {
    if (isWhitespaceUnit(text.charCodeAt(i))) {
      leading = true;
    } else if (leading) {
      const cls = classAt(text, i);
      if (cls === LOWER) count++;
      if (cls !== OTHER) leading = false;
      if (isPairAt(text, i)) i++;
    }
  }
  return count;
}

/** The capitalisation test of each suffix of a text. */
export interface CapitalisedSuffixes {
  /** `isCapitalisedText` of the text from UTF-16 index `start` on (a code-point boundary). */
  capitalisedFrom(start: number): boolean;
}

/** Reads the text once and answers the capitalisation test of any of its suffixes. */
export function capitalisedSuffixes(text: string): CapitalisedSuffixes {
  const n = text.length;
  const cls = new Uint8Array(n);
  let lastLetter = -1;
  for (let i = 0; i < n; i++) {
    const unit = text.charCodeAt(i);
    if (isWhitespaceUnit(unit)) cls[i] = WHITE;
    else if (unit === 0x28) cls[i] = OPEN;
    else if (unit === 0x29) cls[i] = CLOSE;
    else cls[i] = classAt(text, i);
    if (cls[i] === LOWER || cls[i] === LETTER) lastLetter = i;
    if (isPairAt(text, i)) i++; // the low half stays OTHER
  }

  // nextClose[i]: the first ")" at or after i, or -1.
  const nextClose = new Int32Array(n + 1);
  nextClose[n] = -1;
  for (let i = n - 1; i >= 0; i--) nextClose[i] = cls[i] === CLOSE ? i : nextClose[i + 1];
  const opensPart = (i: number) => cls[i] === OPEN && nextClose[i + 1] >= 0;

  // pieceBreak[i]: the first place at or after i where a piece ends (whitespace or a parenthesised part).
  // lead[i]: the first place at or after i holding a letter, a number or a piece break.
  const pieceBreak = new Int32Array(n + 1);
  const lead = new Int32Array(n + 1);
  pieceBreak[n] = lead[n] = n;
  for (let i = n - 1; i >= 0; i--) {
    const breaks = cls[i] === WHITE || opensPart(i);
    pieceBreak[i] = breaks ? i : pieceBreak[i + 1];
    lead[i] = breaks || cls[i] >= LOWER ? i : lead[i + 1];
  }

  // lowerAhead[i]: reading from i as the start of a piece, some piece begins with a lower-case letter.
  const lowerAhead = new Uint8Array(n + 1);
  for (let i = n - 1; i >= 0; i--) {
    if (cls[i] === WHITE) lowerAhead[i] = lowerAhead[i + 1];
    else if (opensPart(i)) lowerAhead[i] = lowerAhead[nextClose[i + 1] + 1];
    else {
      const j = lead[i];
      if (j === n) lowerAhead[i] = 0;
      else if (cls[j] === WHITE || opensPart(j)) lowerAhead[i] = lowerAhead[j];
      else if (cls[j] === LOWER) lowerAhead[i] = 1;
      else lowerAhead[i] = lowerAhead[pieceBreak[j]];
    }
  }

  return {
    capitalisedFrom(start: number): boolean {
      return start < n && lastLetter >= start && lowerAhead[start] === 0;
    },
  };
}
