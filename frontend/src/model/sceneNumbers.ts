import { buildPrintedNumberPattern, compiled, couldEndWithNumber, dashChars, whitespaceChars, whitespaceClass } from './patterns';
import { matchSceneHeadingShape, type HeadingMatch } from './recognisers';
import { escapeRegex } from './regexBuilders';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { trimWhitespace, trimWhitespaceEnd } from './whitespace';

/**
 * Scene numbers are ordinal: the n-th scene heading is scene n, unless the
 * writer wrote its number in a trailing "#…#" mark (INT. HOUSE - DAY #12#),
 * which is kept in the heading and stands in place of the counted number.
 * Numbers that other programs print in a heading (in front of it or behind
 * it) are split off here and never used for numbering.
 */

/** A heading separated from the scene number printed in it. */
export interface NumberedHeading {
  readonly heading: string;
  readonly sceneNumber: string | undefined;
}

/** The scene number of the scene at `ordinal`, counted from 0: "1" for 0. */
export function sceneNumberOf(ordinal: number): string {
  return String(ordinal + 1);
}

const ws = whitespaceClass;
const revisionMarks = new RegExp(`${ws}+${escapeRegex(rules.printedNumber.revisionMark)}+$`, 'u');
const trailingNumber = new RegExp(
  `${ws}+(${buildPrintedNumberPattern(rules.printedNumber.trailingMaxDigits)})${escapeRegex(rules.setting.period)}?${ws}*$`,
  'iu',
);
const endsWithDash = new RegExp(`[${dashChars}]$`, 'u');
const finalDashRun = new RegExp(`${ws}*[${dashChars}]+$`, 'u');

/**
 * The heading and the scene number printed in it: the number in front of the
 * setting, else a short number after whitespace at the end, which counts
 * behind a dash only when the same number also stands in front. A line
 * without the shape of a heading comes back trimmed and without a number.
 * `shape` is the trimmed line's heading shape where the caller has read it.
 */
export function splitPrintedSceneNumber(line: string, shape?: HeadingMatch): NumberedHeading {
  const trimmed = trimWhitespace(line);
  const match = shape ?? matchSceneHeadingShape(trimmed);
  if (!match) return { heading: trimmed, sceneNumber: undefined };

  const leading = match.printedNumber;
  // Most headings hold neither a revision mark nor a digit: the patterns are not run on them.
  let heading = match.heading.includes(rules.printedNumber.revisionMark) ? match.heading.replace(revisionMarks, '') : match.heading;
  let trailing: string | undefined;

  const tail = couldEndWithNumber(heading) ? trailingNumber.exec(heading) : null;
  if (tail) {
    const head = trimWhitespaceEnd(heading.slice(0, tail.index));
    const dashed = endsWithDash.test(head);
    if (!dashed || (leading !== undefined && tail[1].toUpperCase() === leading)) {
      trailing = tail[1];
      heading = dashed ? head.replace(finalDashRun, '') : head;
    }
  }

  const sceneNumber = leading ?? trailing;
  if (sceneNumber !== undefined) heading = withoutWeldedNumber(heading, sceneNumber);
  return { heading, sceneNumber };
}

/** The heading without the scene number written onto its last word (DAY12), if it ends so. */
function withoutWeldedNumber(heading: string, sceneNumber: string): string {
  // A digit matches only itself, in any case: a heading that does not end with the number's
  // final digit (before an optional period) keeps its text without a pattern built for the number.
  const lastDigit = sceneNumber.charCodeAt(sceneNumber.length - 1);
  if (lastDigit >= 0x30 && lastDigit <= 0x39) {
    const end = heading.endsWith(rules.setting.period) ? heading.length - rules.setting.period.length : heading.length;
    if (heading.charCodeAt(end - 1) !== lastDigit) return heading;
  }
  // Welded onto a word, not the end of a longer number: INT. HOUSE - 21 keeps its 21.
  const welded = new RegExp(`(?<=[^${whitespaceChars}0-9])${escapeRegex(sceneNumber)}${escapeRegex(rules.setting.period)}?$`, 'iu');
  const found = welded.exec(heading);
  return found ? trimWhitespaceEnd(heading.slice(0, found.index)) : heading;
}

/** A heading's trailing "#…#" mark, as the writer wrote it. */
export interface SceneNumberMark {
  /** Where the mark begins in the text, the white space before it included. */
  readonly start: number;
  /** The number written between the two "#", trimmed; none when only white space stands there. */
  readonly sceneNumber: string | undefined;
}

/** The trailing "#…#" scene-number mark of a heading text; none when the text ends in none. */
export function sceneNumberMarkOf(text: string): SceneNumberMark | undefined {
  // Most headings hold no mark character at all.
  if (!text.includes(rules.fountain.sceneNumberMark)) return undefined;
  const found = compiled.fountainNumberTail.exec(text);
  if (!found) return undefined;
  const mark = trimWhitespace(found[0]);
  const written = trimWhitespace(mark.slice(rules.fountain.sceneNumberMark.length, -rules.fountain.sceneNumberMark.length));
  return { start: found.index, sceneNumber: written === '' ? undefined : written };
}

/** The scene number written in a heading's trailing "#…#" mark; none without one. */
export function writtenSceneNumber(text: string): string | undefined {
  return sceneNumberMarkOf(text)?.sceneNumber;
}

/**
 * The heading text without a trailing "#…#" scene-number mark; the text
 * unchanged when it ends in none.
 */
export function withoutSceneNumberMark(text: string): string {
  if (!text.includes(rules.fountain.sceneNumberMark)) return text;
  const found = compiled.fountainNumberTail.exec(text);
  return found ? trimWhitespaceEnd(text.slice(0, found.index)) : text;
}

/**
 * The heading without the numbers and revision marks printed in it, its
 * trailing "#…#" mark kept as written: the writer's own scene number, which
 * the program shows and prints in place of the counted one. `shape` is the
 * trimmed text's heading shape where the caller has read it.
 */
export function withoutPrintedNumbers(text: string, shape?: HeadingMatch): string {
  const mark = sceneNumberMarkOf(text);
  if (!mark) return splitPrintedSceneNumber(text, shape).heading;
  const heading = splitPrintedSceneNumber(text.slice(0, mark.start)).heading;
  return heading + trimWhitespaceEnd(text.slice(mark.start));
}

/**
 * The heading without a trailing "#…#" scene-number mark and without the
 * numbers and revision marks printed in it.
 */
export function stripSceneNumbers(text: string): string {
  return splitPrintedSceneNumber(withoutSceneNumberMark(text)).heading;
}
