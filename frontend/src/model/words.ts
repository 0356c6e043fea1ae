import { codePoints } from './codePoints';
import { clampIndex } from './elementList';

/**
 * Words for caret movement, word deletion and double-click selection: a word
 * is a run of Unicode letters and numbers of any script; everything else
 * (spaces, punctuation, symbols, underscores, combining marks) separates
 * words. Offsets count code points.
 */

const wordCharacter = /^[\p{L}\p{N}]$/u;

/** True when the one-code-point string is a letter or a number. */
export function isWordCharacter(point: string): boolean {
  return wordCharacter.test(point);
}

/** From the offset, back over non-word code points, then back over word code points. */
export function previousWordStart(offset: number, text: string): number {
  const points = codePoints(text);
  let i = clampIndex(offset, 0, points.length);
  while (i > 0 && !isWordCharacter(points[i - 1])) i--;
  while (i > 0 && isWordCharacter(points[i - 1])) i--;
  return i;
}

/** From the offset, forward over non-word code points, then forward over word code points. */
export function nextWordEnd(offset: number, text: string): number {
  const points = codePoints(text);
  let i = clampIndex(offset, 0, points.length);
  while (i < points.length && !isWordCharacter(points[i])) i++;
  while (i < points.length && isWordCharacter(points[i])) i++;
  return i;
}

/** A range of code-point offsets in one text. */
export interface WordRange {
  readonly start: number;
  readonly end: number;
}

/**
 * The word at the offset: the run of word characters around the code point
 * at the offset, else the run that ends there, else the empty range at it.
 */
export function wordRangeAt(text: string, offset: number): WordRange {
  const points = codePoints(text);
  const i = clampIndex(offset, 0, points.length);
  let start = i;
  let end = i;
  if (i < points.length && isWordCharacter(points[i])) {
    while (end < points.length && isWordCharacter(points[end])) end++;
  } else if (!(i > 0 && isWordCharacter(points[i - 1]))) {
    return { start: i, end: i };
  }
  while (start > 0 && isWordCharacter(points[start - 1])) start--;
  return { start, end };
}
