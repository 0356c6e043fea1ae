import { sceneHeadingRules } from './rules/sceneHeadingRules';

/**
 * The script model's whitespace: exactly the characters of the rule data's
 * `whitespace` list. U+0085 is a line break, not whitespace, and no locale or
 * regular-expression notion of whitespace is used anywhere in the model.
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

/** The text without whitespace at its start. */
export function trimWhitespaceStart(text: string): string {
  let start = 0;
  while (start < text.length && whitespaceTable[text.charCodeAt(start)] === 1) start++;
  return start === 0 ? text : text.slice(start);
}

/** The text without whitespace at its end. */
export function trimWhitespaceEnd(text: string): string {
  let end = text.length;
  while (end > 0 && whitespaceTable[text.charCodeAt(end - 1)] === 1) end--;
  return end === text.length ? text : text.slice(0, end);
}

/** The text without whitespace at either end. */
export function trimWhitespace(text: string): string {
  let end = text.length;
  while (end > 0 && whitespaceTable[text.charCodeAt(end - 1)] === 1) end--;
  let start = 0;
  while (start < end && whitespaceTable[text.charCodeAt(start)] === 1) start++;
  return start === 0 && end === text.length ? text : text.slice(start, end);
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
