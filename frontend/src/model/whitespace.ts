import { sceneHeadingRules } from './rules/sceneHeadingRules';

/**
 * The script model's whitespace: exactly the characters of the rule data's
 * `whitespace` list. U+0085 is a line break, not whitespace, and no locale or
 * regular-expression notion of whitespace is used anywhere in the model; the
 * engine's own trims serve only where they remove exactly these characters.
 */

/** A table over UTF-16 units holding 1 for each unit of the given strings, 0 for every other. */
export function unitFlags(entries: readonly string[]): Uint8Array {
  const table = new Uint8Array(0x10000);
  for (const entry of entries) for (let i = 0; i < entry.length; i++) table[entry.charCodeAt(i)] = 1;
  return table;
}

// Read directly rather than through `unitTable`: the trims below meet every line of a script.
const whitespaceTable = unitFlags(sceneHeadingRules.whitespace);

/** A membership table over UTF-16 units for the characters of the given strings. */
export function unitTable(entries: readonly string[]): { has(unit: number): boolean } {
  const table = unitFlags(entries);
  return { has: (unit: number) => table[unit] === 1 };
}

/** True when the UTF-16 unit is one of the whitespace characters. */
export function isWhitespaceUnit(unit: number): boolean {
  return whitespaceTable[unit] === 1;
}

/** True when the one-character string is whitespace. */
export function isWhitespace(ch: string): boolean {
  return ch.length === 1 && whitespaceTable[ch.charCodeAt(0)] === 1;
}

/**
 * The characters the engine's own trims (`String.prototype.trim` and its
 * one-ended forms) remove: the language's white space and line terminators.
 * They are the model's 25 as well; where the rule data holds exactly these,
 * and the engine trims every one of them and none of the characters an
 * older engine took for white space, the trims below are the engine's, which
 * cost a fraction of a loop over the line in a script's first reading.
 */
const engineWhitespace = '\t\n\v\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000\ufeff';
const notWhitespace = '\u0085\u180e\u200b';

/** True when the given whitespace list is the engine's, and the engine trims as the language says. */
export function trimsAsEngine(entries: readonly string[]): boolean {
  const units = new Set<number>();
  for (const entry of entries) for (let i = 0; i < entry.length; i++) units.add(entry.charCodeAt(i));
  if (units.size !== engineWhitespace.length) return false;
  for (let i = 0; i < engineWhitespace.length; i++) if (!units.has(engineWhitespace.charCodeAt(i))) return false;
  return engineWhitespace.trim() === '' && `${notWhitespace}x${notWhitespace}`.trim() === `${notWhitespace}x${notWhitespace}`;
}

const engineTrims = trimsAsEngine(sceneHeadingRules.whitespace);

/** The text less the whitespace at its start, its end or both, read off the whitespace table. */
export function trimByTable(text: string, atStart: boolean, atEnd: boolean): string {
  let end = text.length;
  if (atEnd) while (end > 0 && whitespaceTable[text.charCodeAt(end - 1)] === 1) end--;
  let start = 0;
  if (atStart) while (start < end && whitespaceTable[text.charCodeAt(start)] === 1) start++;
  return start === 0 && end === text.length ? text : text.slice(start, end);
}

/** The text without whitespace at its start. */
export function trimWhitespaceStart(text: string): string {
  return engineTrims ? text.trimStart() : trimByTable(text, true, false);
}

/** The text without whitespace at its end. */
export function trimWhitespaceEnd(text: string): string {
  return engineTrims ? text.trimEnd() : trimByTable(text, false, true);
}

/** The text without whitespace at either end. */
export function trimWhitespace(text: string): string {
  return engineTrims ? text.trim() : trimByTable(text, true, true);
}

/** The non-empty pieces of the text between runs of whitespace. */
export function splitAtWhitespace(text: string): string[] {
  const pieces: string[] = [];
  let start = -1;
  for (let i = 0; i <= text.length; i++) {
    const white = i === text.length || whitespaceTable[text.charCodeAt(i)] === 1;
    if (white) {
      if (start >= 0) pieces.push(text.slice(start, i));
      start = -1;
    } else if (start < 0) {
      start = i;
    }
  }
  return pieces;
}

// The space is the one whitespace character that a script holds all through
// its lines; the others are rare enough that one search for each, anywhere in
// the text, tells most texts apart at once.
const edgeSpaceChecked = whitespaceTable[0x20] === 1;
const rareWhitespace: string[] = [];
for (const entry of sceneHeadingRules.whitespace) {
  for (let i = 0; i < entry.length; i++) {
    const unit = entry.charCodeAt(i);
    if (unit !== 0x20 && unit !== 0x0a) rareWhitespace.push(String.fromCharCode(unit));
  }
}

/**
 * False only when no line of the text (split at "\n") begins or ends with
 * whitespace, so that the lines are their own trimmed forms: no whitespace
 * other than the space is in the text at all, and no space stands at the
 * start or end of the text or beside a line feed.
 */
export function mayHoldLineToTrim(text: string): boolean {
  for (let i = 0; i < rareWhitespace.length; i++) if (text.includes(rareWhitespace[i])) return true;
  if (!edgeSpaceChecked) return false;
  return text.startsWith(' ') || text.endsWith(' ') || text.includes('\n ') || text.includes(' \n');
}
