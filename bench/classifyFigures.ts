/**
 * The figures of the classify benchmarks: classifying a feature-length
 * script, and single 100 KB lines without a line break through every
 * recogniser and through the classifier (a check against runaway
 * backtracking). Medians of several runs; targets in Node: under 10 ms for
 * the script, under 20 ms for each line.
 */
import { classifyLines } from '../frontend/src/model/classifyLines';
import { matchCue } from '../frontend/src/model/cue';
import {
  endsWithAskOrExclaim,
  hasMidLineHeadingMarker,
  headingIdentity,
  isCapitalisedText,
  isBlankLine,
  matchSceneHeadingShape,
  recognizeSceneHeading,
  timeOfDayTailStart,
} from '../frontend/src/model/recognisers';
import { compiled } from '../frontend/src/model/patterns';
import { isTransitionLike, normalizeLineBreaks } from '../frontend/src/model/transitions';
import { generateScript } from './generateScript';

function median(now: () => number, run: () => void, times: number): number {
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const start = now();
    run();
    samples.push(now() - start);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

function repeatTo(unit: string, size: number): string {
  return unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
}

/** Every recogniser of the model, each asked once about the line. */
function throughRecognisers(line: string): void {
  const text = normalizeLineBreaks(line);
  isBlankLine(text);
  const shape = matchSceneHeadingShape(text);
  if (shape) headingIdentity(shape);
  recognizeSceneHeading(text);
  hasMidLineHeadingMarker(text);
  isTransitionLike(text);
  isCapitalisedText(text);
  endsWithAskOrExclaim(text);
  matchCue(text);
  timeOfDayTailStart(text);
  compiled.continuedMark.test(text);
  compiled.trailingNumber.test(text);
  compiled.fountainNumberTail.test(text);
  compiled.weldedNumberTail.test(text);
}

/**
 * The classifier and recogniser figures, one text line each, measured with
 * the given clock (milliseconds).
 */
export function classifyFigures(now: () => number): string[] {
  const lines: string[] = [];
  const script = generateScript();
  classifyLines(script); // warm-up
  const scriptMs = median(now, () => classifyLines(script), 25);
  const lineCount = script.split('\n').length;
  lines.push(`classifyLines, generated script (${(script.length / 1024).toFixed(0)} KB, ${lineCount} lines): ${scriptMs.toFixed(2)} ms (target < 10 ms)`);

  const size = 100 * 1024;
  const longLines: [string, string][] = [
    ['prose', repeatTo('He crosses the room - slowly, then stops. "Who is there?" she asks (quietly). ', size)],
    ['heading-shaped', `INT. ${repeatTo('HOUSE - DAY (CONTINUED) 12 ', size)}`],
    ['capitals with time words', `INT. ${repeatTo('LATER THAT DAY NIGHT ', size)}?`],
    ['cue-shaped with a space run', `BOB${' '.repeat(size)}x`],
    ['a space run between words', `INT. HOUSE${' '.repeat(size)}DAY - x`],
    ['dash runs', `INT. HOUSE ${repeatTo(' -- DAY -', size)} 1985`],
    ['CONTINUED marks', `INT. ${repeatTo('(CONTINUED) ', size)}x`],
    ['mid-line markers', repeatTo('he goes. INT. where ', size)],
  ];
  for (const [name, line] of longLines) {
    const classified = `Action.\n\n${line}\n`;
    throughRecognisers(line);
    classifyLines(classified);
    const recognisersMs = median(now, () => throughRecognisers(line), 15);
    const classifyMs = median(now, () => classifyLines(classified), 15);
    lines.push(
      `one 100 KB line (${name}): recognisers ${recognisersMs.toFixed(2)} ms, classifyLines ${classifyMs.toFixed(2)} ms (target < 20 ms)`,
    );
  }
  return lines;
}
