import { matchCue } from './cue';
import { compiled } from './patterns';
import {
  hasMidLineHeadingMarker,
  headingIdentity,
  isCapitalisedText,
  matchSceneHeadingShape,
  recognizeSceneHeading,
} from './recognisers';
import { isTransitionLike, isTransitionLine, normalizeLineBreaks } from './transitions';

/**
 * The recognisers' acceptance table as data, so that the same cases run in
 * Node and inside the application's own web view (whose regular-expression
 * engine is another one). `failedRecogniserCases` runs them all.
 */

/** A heading line and what `recognizeSceneHeading` says of it; fields left out are not checked. */
export interface HeadingCase {
  readonly line: string;
  readonly accepted: boolean;
  readonly setting?: string;
  readonly printedNumber?: string | null;
  readonly rest?: string;
  readonly heading?: string;
  readonly strong?: boolean;
  readonly continued?: boolean;
}

export const headingCases: readonly HeadingCase[] = [
  { line: 'INT. HOUSE - DAY', accepted: true, setting: 'INT', strong: true, rest: 'HOUSE - DAY', printedNumber: null },
  { line: 'INT. kitchen - day', accepted: true, strong: true },
  { line: 'int. the kitchen where we eat', accepted: true, strong: false },
  { line: 'INT. the kitchen where we eat', accepted: false },
  { line: 'Int. Kitchen', accepted: true, strong: false },
  { line: 'INT HOUSE', accepted: true, strong: true },
  { line: 'Int kitchen', accepted: false },
  { line: 'INTERIOR HOUSE', accepted: false },
  { line: 'INTERIOR: HOUSE', accepted: true, setting: 'INT' },
  { line: 'INTERIOR HOUSE - DAY', accepted: true, setting: 'INT' },
  { line: 'EXTERIOR, FIELD', accepted: true, setting: 'EXT' },
  { line: 'EST. CITY - DAY', accepted: true, setting: 'EXT' },
  { line: 'EST. CITY', accepted: false },
  { line: 'EST. - DAY', accepted: false },
  { line: "INT. WHO'S THERE?", accepted: true, strong: false },
  { line: "INT WHO'S THERE?", accepted: false },
  { line: '12 INT. HOUSE - DAY 12', accepted: true, printedNumber: '12', rest: 'HOUSE - DAY 12', heading: 'INT. HOUSE - DAY 12' },
  { line: 'INT. 123', accepted: false },
  { line: 'INT.', accepted: true, strong: false, rest: '' },
  { line: 'INT', accepted: false },
  { line: 'I/E. HOUSE - DAY', accepted: true, setting: 'INT/EXT', heading: 'I/E. HOUSE - DAY' },
  { line: 'INT./EXT. CAR - NIGHT', accepted: true, setting: 'INT/EXT', rest: 'CAR - NIGHT' },
  { line: 'INT / EXT CAR', accepted: true, setting: 'INT/EXT' },
  { line: 'EXT/INT. CAR', accepted: true, setting: 'INT/EXT' },
  { line: 'INT.\u2013EXT. CAR', accepted: true, setting: 'INT/EXT' },
  { line: 'INT - EXT', accepted: true, setting: 'INT', rest: 'EXT' },
  { line: 'INT/INT. HOUSE', accepted: false },
  { line: 'SCENE 12: INT. HOUSE', accepted: true, printedNumber: '12', heading: 'INT. HOUSE' },
  { line: '12a int. house - day', accepted: true, printedNumber: '12A' },
  { line: '12. INT. HOUSE', accepted: true, printedNumber: '12' },
  { line: '12) INT. HOUSE', accepted: true, printedNumber: '12' },
  { line: 'SC. 12 - INT. HOUSE', accepted: true, printedNumber: '12', heading: 'INT. HOUSE' },
  { line: 'SCENE 4A: EXT. FIELD', accepted: true, printedNumber: '4A' },
  { line: '12 12 INT. HOUSE', accepted: true, printedNumber: '12', heading: 'INT. HOUSE' },
  { line: '12INT. HOUSE', accepted: true, printedNumber: '12' },
  { line: 'INT.HOUSE', accepted: true, rest: 'HOUSE' },
  { line: 'INTERCUT WITH', accepted: false },
  { line: 'INTO THE NIGHT', accepted: false },
  { line: "EXT'S HOUSE", accepted: false },
  { line: 'EST2 HOUSE', accepted: false },
  { line: 'INT. HOUSE - DAY (CONTINUED)', accepted: true, continued: true },
  { line: 'INT. HOUSE - DAY', accepted: true, continued: false },
  { line: '  INT. HOUSE - DAY\u3000', accepted: true, heading: 'INT. HOUSE - DAY' },
];

/** A rest and whether it ends in a time of day (the time-of-day tail). */
export const timeTailCases: readonly (readonly [string, boolean])[] = [
  ['HOUSE - DAY', true],
  ['HOUSE \u2013 DAY', true],
  ['HOUSE\u2014DAY', true],
  ['HOUSE - LATER THAT DAY', true],
  ['HOUSE - DAYS LATER', true],
  ['HOUSE - DAY (FLASHBACK)', true],
  ['HOUSE - DAY 12', true],
  ['HOUSE - NIGHT/DAY', true],
  ['HOUSE -- PRE-DAWN', true],
  ['HOUSE - day.', true],
  ['HOUSE-DAY', false],
  ['HOUSE - SOMEDAY', false],
  ['HOUSE - DAY - 1985', false],
  ['HOUSE DAY', false],
];

/** A line and whether it is a transition: [line, isTransitionLine, isTransitionLike]. */
export const transitionCases: readonly (readonly [string, boolean, boolean])[] = [
  ['CUT TO:', true, true],
  ['SMASH CUT TO:', true, true],
  ['BACK TO:', true, true],
  ['TO:', false, true],
  ['Cut to:', false, false],
  ['CUT TO :', true, true],
  ['FADE IN:', true, true],
  ['FADE OUT.', true, true],
  ['DISSOLVE', true, true],
  ['CUT TO', true, true],
  ['BACK TO SCENE.', true, true],
  ['  INTERCUT WITH  ', true, true],
  ['Fade in:', false, false],
  ['LATER:', false, true],
  ['JOHN:', false, true],
  [':', false, false],
  ['FADE IN::', false, true],
];

/** A line and whether a heading starts in its middle. */
export const midLineCases: readonly (readonly [string, boolean])[] = [
  ['He stops. INT. KITCHEN - DAY', true],
  ['He walks out the door and we go EXT.', true],
  ['PRINT. THIS', false],
  ['INT. where are we?', false],
  ['INT. WHERE ARE WE?', false],
  ['INT. where now. INT. KITCHEN', true],
  ['We cut to I/E. CAR', true],
];

/** Line-break sequences, each of which becomes one "\n". */
export const lineBreakCases: readonly (readonly [string, string])[] = [
  ['CR LF', '\r\n'],
  ['CR', '\r'],
  ['LINE SEPARATOR', '\u2028'],
  ['PARAGRAPH SEPARATOR', '\u2029'],
  ['NEXT LINE', '\u0085'],
  ['LINE TABULATION', '\u000B'],
  ['FORM FEED', '\u000C'],
];

/** A cue name and the name the cue shape reads from it (none when it is no cue). */
export const cueCases: readonly (readonly [string, string | null])[] = [
  ['BOB', 'BOB'],
  ['JOHN SMITH', 'JOHN SMITH'],
  ['DR. JONES', 'DR. JONES'],
  ["O'BRIEN", "O'BRIEN"],
  ['COP 2', 'COP 2'],
  ['MARY-ANN', 'MARY-ANN'],
  ['BOB (V.O.)', 'BOB'],
  ["BOB (CONT'D)", 'BOB'],
  ['B', null],
  ['McCLANE', null],
  ['2ND COP', null],
  ['O\u2019BRIEN', null],
  ['BOB!', null],
  ["BOB (V.O.) (CONT'D)", null],
];

/** Heading lines that share one identity. */
export const identityCases: readonly (readonly [string, string])[] = [
  ['INT. HOUSE - DAY', 'INT HOUSE DAY'],
  ['INT HOUSE -- DAY (CONTINUED)', 'INT HOUSE DAY'],
  ['INT. HOUSE - DAY 12', 'INT HOUSE DAY'],
  ['INT. HOUSE - DAY (CONTINUED)', 'INT HOUSE DAY'],
  ['INT. HOUSE - DAY CONTINUED: 4', 'INT HOUSE DAY'],
];

function check(failures: string[], what: string, got: unknown, want: unknown): void {
  if (got !== want) failures.push(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

/** Runs every case of the table and answers one line per failure (none when all pass). */
export function failedRecogniserCases(): string[] {
  const failures: string[] = [];
  for (const c of headingCases) {
    const match = recognizeSceneHeading(c.line);
    check(failures, `heading ${JSON.stringify(c.line)} accepted`, match !== undefined, c.accepted);
    const shape = match ?? matchSceneHeadingShape(c.line);
    if (!shape) continue;
    if (c.setting !== undefined) check(failures, `heading ${JSON.stringify(c.line)} setting`, shape.setting, c.setting);
    if (c.printedNumber !== undefined) {
      check(failures, `heading ${JSON.stringify(c.line)} printedNumber`, shape.printedNumber ?? null, c.printedNumber);
    }
    if (c.rest !== undefined) check(failures, `heading ${JSON.stringify(c.line)} rest`, shape.rest, c.rest);
    if (c.heading !== undefined) check(failures, `heading ${JSON.stringify(c.line)} heading`, shape.heading, c.heading);
    if (c.strong !== undefined) check(failures, `heading ${JSON.stringify(c.line)} strong`, shape.strong, c.strong);
    if (c.continued !== undefined) {
      check(failures, `heading ${JSON.stringify(c.line)} continued`, shape.continued, c.continued);
    }
  }
  for (const [rest, want] of timeTailCases) {
    check(failures, `time tail ${JSON.stringify(rest)}`, compiled.timeOfDayTail.test(rest), want);
  }
  for (const [line, strict, like] of transitionCases) {
    check(failures, `isTransitionLine ${JSON.stringify(line)}`, isTransitionLine(line), strict);
    check(failures, `isTransitionLike ${JSON.stringify(line)}`, isTransitionLike(line), like);
  }
  for (const [line, want] of midLineCases) {
    check(failures, `mid-line ${JSON.stringify(line)}`, hasMidLineHeadingMarker(line), want);
  }
  for (const [name, sequence] of lineBreakCases) {
    check(failures, `line break ${name}`, normalizeLineBreaks(`a${sequence}b${sequence}`), 'a\nb\n');
  }
  check(failures, 'U+0085 splits no word', isCapitalisedText('Kitchen\u0085day'), true);
  for (const [text, name] of cueCases) {
    check(failures, `cue ${JSON.stringify(text)}`, matchCue(text)?.name ?? null, name);
  }
  for (const [line, identity] of identityCases) {
    const match = matchSceneHeadingShape(line);
    check(failures, `identity ${JSON.stringify(line)}`, match && headingIdentity(match), identity);
  }
  return failures;
}
