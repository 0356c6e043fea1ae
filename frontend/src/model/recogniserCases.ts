import { matchCue } from './cue';
import { buildPrintedNumberPattern, compiled } from './patterns';
import {
  foldSetting,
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
  { line: 'EST. CITY - DAY12', accepted: true },
  { line: 'EST. CITY - DAY #12#', accepted: true },
  { line: 'EST. DAY', accepted: false },
  { line: 'INT. HOUSE - DAY (CONT\u2019D) 12', accepted: true, continued: true },
  { line: 'INT. HOUSE - DAY CONTINUED:', accepted: true, continued: true },
  { line: 'INT. DISCONTINUED', accepted: true, continued: false },
  { line: 'INT. Kitchen \u2014 Day', accepted: true, strong: true },
  { line: 'int. kitchen \u2013 night', accepted: true, strong: true },
  { line: 'INT. HOUSE!', accepted: true, strong: false },
  { line: 'Int. House?', accepted: false },
  { line: 'INT. (FLASHBACK) house where we once lived', accepted: false },
];

/** A text and whether it is wholly a printed scene number (four digits at most). */
export const printedNumberCases: readonly (readonly [string, boolean])[] = [
  ['12', true],
  ['A12', true],
  ['12A', true],
  ['12AB', true],
  ['12-A', true],
  ['12-AB', true],
  ['12/A', true],
  ['12/ABC', true],
  ['1234', true],
  ['12345', false],
  ['12ABC', false],
  ['12-ABC', false],
  ['AB12', false],
];

/** A setting text and its folded setting (none when it does not fold). */
export const foldCases: readonly (readonly [string, string | null])[] = [
  ['INTERIOR', 'INT'],
  ['Int.', 'INT'],
  ['EXTERIOR.', 'EXT'],
  ['EST.', 'EXT'],
  ['I/E.', 'INT/EXT'],
  ['E / I', 'INT/EXT'],
  ['INT.\u2014EXT.', 'INT/EXT'],
  ['INT/INT', null],
  ['EXT-E', null],
  ['HOUSE', null],
];

/** A text and whether it counts as capitalised. */
export const capitalisedCases: readonly (readonly [string, boolean])[] = [
  ['Kitchen - Day', true],
  ['HOUSE 2nd FLOOR', true],
  ["'til DAWN", false],
  ['iPhone', false],
  ['HOUSE (night)', true],
  ['HOUSE (night', false],
  ['"Quoted" Words', true],
  ['\u00c9cole \u00e9t\u00e9', false],
  ['123', false],
  ['', false],
  ['Kitchen\u0085day', true],
  ['Kitchen day', false],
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
  [`SMASH CUT TO BLACK${' '.repeat(30)}.`, true, true],
  ['SMASH CUT TO BLACKNESS.', false, false],
  ['CUT TO THE HARBOUR WHERE THE LIGHT IS OUT', false, false],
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
  ['B', 'B'],
  ['McCLANE', null],
  ['bob', null],
  ['2ND COP', '2ND COP'],
  ['1ST COP', '1ST COP'],
  ['O\u2019BRIEN', 'O\u2019BRIEN'],
  ['MAN\u2019S VOICE', 'MAN\u2019S VOICE'],
  ['"BARTHOLOMEW"', '"BARTHOLOMEW"'],
  ['MR. & MRS. SMITH', 'MR. & MRS. SMITH'],
  ['SMITH, JR.', 'SMITH, JR.'],
  ['ZO\u00cb', 'ZO\u00cb'],
  ['\u0391\u039b\u0395\u039e\u0397\u03a3', '\u0391\u039b\u0395\u039e\u0397\u03a3'],
  ['\u0418\u0412\u0410\u041d', '\u0418\u0412\u0410\u041d'],
  ['BOB!', 'BOB!'],
  ["BOB (V.O.) (CONT'D)", 'BOB'],
  ['EDWARD (V.O.) (CONT\u2019D)', 'EDWARD'],
  ["WILL (V.O.)(CONT'D)", 'WILL'],
  ["BOB (cont'd)", 'BOB'],
  ['BOB (V.O.) SMITH', null],
  ['(V.O.)', null],
  ['123', null],
  ['...', null],
  ['Zo\u00eb', null],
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
  const wholeNumber = new RegExp(`^${buildPrintedNumberPattern()}$`, 'iu');
  for (const [text, want] of printedNumberCases) {
    check(failures, `printed number ${JSON.stringify(text)}`, wholeNumber.test(text), want);
  }
  for (const [text, want] of foldCases) {
    check(failures, `fold ${JSON.stringify(text)}`, foldSetting(text) ?? null, want);
  }
  for (const [text, want] of capitalisedCases) {
    check(failures, `capitalised ${JSON.stringify(text)}`, isCapitalisedText(text), want);
  }
  for (const [text, name] of cueCases) {
    check(failures, `cue ${JSON.stringify(text)}`, matchCue(text)?.name ?? null, name);
  }
  for (const [line, identity] of identityCases) {
    const match = matchSceneHeadingShape(line);
    check(failures, `identity ${JSON.stringify(line)}`, match && headingIdentity(match), identity);
  }
  return failures;
}
