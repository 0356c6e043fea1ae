import { isAsciiLowerCase } from './asciiUnits';
import { holdsCapitalsOnly } from './capitalisation';
import { isWhitespaceUnit } from './whitespace';

/**
 * The cue shape (`cuePattern` in ./patterns.ts) matched by hand, so that a
 * long run of spaces is crossed once instead of being re-scanned by the
 * pattern from every place in it.
 */

/** The parts of a character cue. */
export interface CueMatch {
  /** The character name (the pattern's group 1). */
  readonly name: string;
  /** The parenthesised extensions with the whitespace before them, or none (group 2). */
  readonly extension: string | undefined;
}

function allWhitespace(text: string, from: number): boolean {
  for (let i = from; i < text.length; i++) if (!isWhitespaceUnit(text.charCodeAt(i))) return false;
  return true;
}

/**
 * Where the name ends in the cue read from a whole line, or -1 when the line
 * is no cue. Nothing is built, so the classifier asks it of every line that
 * may hold a cue.
 */
function cueNameEnd(text: string): number {
  // Most lines that meet this open with a lower-case letter in their first two, which stand in the name.
  if (isAsciiLowerCase(text.charCodeAt(0)) || isAsciiLowerCase(text.charCodeAt(1))) return -1;
  const open = text.indexOf('(');
  let nameEnd = open < 0 ? text.length : open;
  while (nameEnd > 0 && isWhitespaceUnit(text.charCodeAt(nameEnd - 1))) nameEnd--;
  if (nameEnd === 0) return -1;
  if (isWhitespaceUnit(text.charCodeAt(0)) || !holdsCapitalsOnly(text, nameEnd)) return -1;
  if (open < 0) return nameEnd;
  let at = open;
  let lastClose = -1;
  while (at < text.length) {
    while (at < text.length && isWhitespaceUnit(text.charCodeAt(at))) at++;
    if (at === text.length) break;
    if (text[at] !== '(') return -1;
    const close = text.indexOf(')', at + 1);
    if (close < 0) return -1;
    lastClose = close;
    at = close + 1;
  }
  return allWhitespace(text, lastClose + 1) ? nameEnd : -1;
}

/** True when the whole line reads as a cue (see `matchCue`). */
export function isCue(text: string): boolean {
  return cueNameEnd(text) >= 0;
}

/**
 * The cue read from a whole line: a name that holds a letter of any script,
 * no lower-case letter and no "(" (so "1ST COP", "MAN’S VOICE", "ZOË" and
 * "ΑΛΕΞΗΣ" are names), then any number of parenthesised extensions, each
 * after optional whitespace, then optional whitespace. None when it does not fit.
 */
export function matchCue(text: string): CueMatch | undefined {
  const nameEnd = cueNameEnd(text);
  if (nameEnd < 0) return undefined;
  // Only whitespace follows the last extension, so it ends at the text's last ")".
  const extension = text.includes('(') ? text.slice(nameEnd, text.lastIndexOf(')') + 1) : undefined;
  return { name: text.slice(0, nameEnd), extension };
}
