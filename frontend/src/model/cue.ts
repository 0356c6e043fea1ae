import { isWhitespaceUnit } from './whitespace';

/**
 * The cue shape (`cuePattern` in ./patterns.ts) matched by hand. The name
 * characters include the space, which the trailing whitespace also takes, so
 * the pattern itself re-scans a long run of spaces from every place in it;
 * this walk crosses the name once and answers what the pattern's two groups
 * would hold.
 */

/** The parts of a character cue. */
export interface CueMatch {
  /** The character name (the pattern's group 1). */
  readonly name: string;
  /** The parenthesised extension with the whitespace before it, or none (group 2). */
  readonly extension: string | undefined;
}

function isCapital(unit: number): boolean {
  return unit >= 0x41 && unit <= 0x5a;
}

function isNameUnit(unit: number): boolean {
  return (
    isCapital(unit) ||
    (unit >= 0x30 && unit <= 0x39) ||
    unit === 0x20 || // space
    unit === 0x2e || // .
    unit === 0x27 || // '
    unit === 0x2d // -
  );
}

function allWhitespace(text: string, from: number): boolean {
  for (let i = from; i < text.length; i++) if (!isWhitespaceUnit(text.charCodeAt(i))) return false;
  return true;
}

/**
 * The cue read from a whole name: a capital, at least one more name character
 * (capitals, digits, space, ".", "'", "-"), optionally whitespace and one
 * parenthesised extension, optional whitespace, the end. None when it does not fit.
 */
export function matchCue(text: string): CueMatch | undefined {
  if (text.length < 2 || !isCapital(text.charCodeAt(0))) return undefined;
  let nameEnd = 1;
  while (nameEnd < text.length && isNameUnit(text.charCodeAt(nameEnd))) nameEnd++;
  if (nameEnd < 2) return undefined;
  // The shortest name leaves trailing spaces to the whitespace after it.
  let shortest = nameEnd;
  while (shortest > 2 && text.charCodeAt(shortest - 1) === 0x20) shortest--;
  const name = text.slice(0, shortest);
  if (allWhitespace(text, nameEnd)) return { name, extension: undefined };
  let open = nameEnd;
  while (open < text.length && isWhitespaceUnit(text.charCodeAt(open))) open++;
  if (text[open] !== '(') return undefined;
  const close = text.indexOf(')', open + 1);
  if (close < 0 || !allWhitespace(text, close + 1)) return undefined;
  return { name, extension: text.slice(shortest, close + 1) };
}
