import { recognizeSceneHeading } from '../model/recognisers';
import { isWhitespaceUnit, trimWhitespace, trimWhitespaceEnd } from '../model/whitespace';

// Tests on single lines of imported text, shared by the text repairs and the
// PDF text classification. Lengths count UTF-16 units.

const cueLikeChars = /^[A-Z][A-Z0-9 .'\u2019()&-]{0,39}$/;
const twoCapitals = /[A-Z]{2}/;
const transitionShapes = [/^[A-Z][A-Z ]*TO:$/, /^FADE (?:IN|OUT)[:.]?$/, /^CUT TO BLACK[:.]?$/];
const structuralMarks = new Set(['!', '@', '#', '~', '=', '>', '.']);
const sentenceEnds = new Set(['.', '!', '?', ':', ';', '\u2014', '"', '\u201d', "'", ')', ']']);

/**
 * True for a line shaped like a character cue in imported text: 1 to 40
 * characters, starting with a capital, only capitals, digits, spaces and
 * . ' ’ ( ) & -, and holding two capitals in a row.
 */
export function isCueLike(line: string): boolean {
  const text = trimWhitespace(line);
  return cueLikeChars.test(text) && twoCapitals.test(text);
}

/**
 * True for a line that stands on its own in a script: a scene heading, a
 * transition shape, a line opened by a Fountain mark, or a note in [[ ]].
 */
export function isStructuralLine(line: string): boolean {
  const text = trimWhitespace(line);
  if (text === '') return false;
  if (recognizeSceneHeading(text)) return true;
  if (transitionShapes.some((shape) => shape.test(text))) return true;
  if (structuralMarks.has(text[0])) return true;
  return text.startsWith('[[') && text.endsWith(']]');
}

/** The value at index min(count − 1, floor(count × share)) of the values sorted ascending; 0 for none. */
export function percentile(values: readonly number[], share = 0.9): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

/** The trimmed line up to its first whitespace. */
export function firstWord(line: string): string {
  const text = trimWhitespace(line);
  for (let i = 0; i < text.length; i++) {
    if (isWhitespaceUnit(text.charCodeAt(i))) return text.slice(0, i);
  }
  return text;
}

/** True when the next line's first word would not have fitted at the end of the previous line. */
export function overflowsWidth(previous: string, next: string, width: number): boolean {
  if (width <= 0) return false;
  return trimWhitespaceEnd(previous).length + 1 + firstWord(next).length > width;
}

/**
 * True when the break between two lines looks made by a fixed line width,
 * not by the writer: the previous line ends mid-sentence and either the next
 * word would not have fitted, or the next line goes on in lower case.
 */
export function isHardWrap(previous: string, next: string, width: number): boolean {
  const end = trimWhitespaceEnd(previous);
  if (end !== '' && sentenceEnds.has(end[end.length - 1])) return false;
  return overflowsWidth(previous, next, width) || /^[a-z]/.test(trimWhitespace(next));
}
