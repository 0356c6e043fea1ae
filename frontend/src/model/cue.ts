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
 * The cue read from a whole line: a name that holds a letter of any script,
 * no lower-case letter and no "(" (so "1ST COP", "MAN’S VOICE", "ZOË" and
 * "ΑΛΕΞΗΣ" are names), then any number of parenthesised extensions, each
 * after optional whitespace, then optional whitespace. None when it does not fit.
 */
export function matchCue(text: string): CueMatch | undefined {
  const open = text.indexOf('(');
  let nameEnd = open < 0 ? text.length : open;
  while (nameEnd > 0 && isWhitespaceUnit(text.charCodeAt(nameEnd - 1))) nameEnd--;
  if (nameEnd === 0) return undefined;
  const name = text.slice(0, nameEnd);
  if (isWhitespaceUnit(name.charCodeAt(0)) || !holdsCapitalsOnly(name)) return undefined;
  if (open < 0) return { name, extension: undefined };
  let at = open;
  let lastClose = -1;
  while (at < text.length) {
    while (at < text.length && isWhitespaceUnit(text.charCodeAt(at))) at++;
    if (at === text.length) break;
    if (text[at] !== '(') return undefined;
    const close = text.indexOf(')', at + 1);
    if (close < 0) return undefined;
    lastClose = close;
    at = close + 1;
  }
  return allWhitespace(text, lastClose + 1) ? { name, extension: text.slice(nameEnd, lastClose + 1) } : undefined;
}
