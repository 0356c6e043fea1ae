import { buildPrintedNumberPattern, compiled, dashChars, whitespaceChars, whitespaceClass } from './patterns';
import { matchSceneHeadingShape } from './recognisers';
import { escapeRegex } from './regexBuilders';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { trimWhitespace, trimWhitespaceEnd } from './whitespace';

/**
 * Scene numbers are ordinal: the n-th scene heading is scene n. Numbers
 * printed in a heading (in front, behind, or between two "#") are split off
 * here and never used for numbering.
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
 */
export function splitPrintedSceneNumber(line: string): NumberedHeading {
  const trimmed = trimWhitespace(line);
  const match = matchSceneHeadingShape(trimmed);
  if (!match) return { heading: trimmed, sceneNumber: undefined };

  const leading = match.printedNumber;
  let heading = match.heading.replace(revisionMarks, '');
  let trailing: string | undefined;

  const tail = trailingNumber.exec(heading);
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

/**
 * The heading text without a trailing "#…#" scene-number mark; the text
 * unchanged when it ends in none.
 */
export function withoutSceneNumberMark(text: string): string {
  const found = compiled.fountainNumberTail.exec(text);
  return found ? trimWhitespaceEnd(text.slice(0, found.index)) : text;
}

/**
 * The heading without a trailing "#…#" scene-number mark and without the
 * numbers and revision marks printed in it.
 */
export function stripSceneNumbers(text: string): string {
  return splitPrintedSceneNumber(withoutSceneNumberMark(text)).heading;
}
