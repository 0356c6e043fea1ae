import { nonWhitespaceClass, printedNumberPattern, printedNumberPrefix, whitespaceClass } from '../model/patterns';
import { recognizeSceneHeading } from '../model/recognisers';
import { escapeRegex, alternation } from '../model/regexBuilders';
import { sceneHeadingRules } from '../model/rules/sceneHeadingRules';
import { splitPrintedSceneNumber } from '../model/sceneNumbers';
import { trimWhitespace, trimWhitespaceEnd } from '../model/whitespace';
import { overflowsWidth, percentile } from './importLineTests';

// Rebuilds Fountain-style text from lines that keep a printed page's layout:
// text read out of a PDF (with x positions) or plain text that keeps a
// screenplay's indentation. Where a line starts tells action, dialogue and
// cues apart.

const pdf = sceneHeadingRules.pdf;
const forcedAction = sceneHeadingRules.fountain.forcedAction;
const settingPeriod = sceneHeadingRules.setting.period;
/** A typical line length below this says nothing about line widths. */
const minTypicalWidth = 45;

const ws = whitespaceClass;
const cueShape = /^[A-Z][A-Z0-9 .'()-]+$/;
const toTransition = /^[A-Z][A-Z ]*TO:$/;
const pageNumber = new RegExp(`^[0-9]+\\.?$`);
// The continuation marks with either apostrophe.
const contdTexts = [...new Set(pdf.contdMarks.flatMap((mark) => [mark, mark.replaceAll("'", '\u2019')]))];
const contdMarks = contdTexts.map((mark) => new RegExp(`${ws}*${escapeRegex(mark)}`, 'giu'));
const endingContdMarks = contdTexts.map((mark) => new RegExp(`${ws}*${escapeRegex(mark)}${ws}*$`, 'iu'));
const continuedLine = new RegExp(`^${escapeRegex(pdf.continuedLine)}(?:${ws}*:)?(?:${ws}*\\([0-9]+\\))?$`, 'iu');
const leadingPrintedNumber = new RegExp(
  `^(?:${printedNumberPrefix})?${printedNumberPattern}${alternation(sceneHeadingRules.printedNumber.terminators)}?${ws}+${nonWhitespaceClass}`,
  'iu',
);
// The header that this program's own PDF export prints at the top of every
// body page, "Rev. 1 — Dec 14, 2026 4:22 PM" (revision, em dash, the en-US
// date and time). It is page furniture like the page number printed with it:
// kept, it would come back as a line of text on every page, or be joined onto
// the dialogue of a speech that ran to the foot of the page before.
const headerMonths = 'Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec';
const exportPageHeader = new RegExp(
  `^Rev\\.${ws}+[0-9]+${ws}+\u2014${ws}+(?:${headerMonths})${ws}+[0-9]{1,2},${ws}+[0-9]{4}${ws}+[0-9]{1,2}:[0-9]{2}${ws}+[AP]M$`,
  'u',
);
const sentenceEnds = new Set(['.', '!', '?', ':', '\u2014', '"', "'", ')', ']']);

const upper = (text: string) => text.toUpperCase();
const isParenthetical = (line: string) => line.startsWith('(') && line.endsWith(')');
const isTransition = (line: string) => toTransition.test(line) || pdf.standaloneTransitions.includes(line);
const isHeading = (line: string) => recognizeSceneHeading(line) !== undefined;

/** The line without a final "(V.O.)" or "(O.S.)" and the whitespace before it, trimmed. */
function stripCueExtensions(line: string): string {
  let text = line;
  for (const extension of pdf.cueExtensions) {
    if (text.endsWith(extension)) text = trimWhitespaceEnd(text.slice(0, -extension.length));
  }
  return trimWhitespace(text);
}

/** The line without continuation marks, with either apostrophe, trimmed. */
function withoutContdMarks(line: string): string {
  return trimWhitespace(contdMarks.reduce((text, mark) => text.replace(mark, ''), line));
}

/** What names the speaker of a cue line: the line without its extensions and continuation marks. */
const speakerOf = (line: string): string => withoutContdMarks(stripCueExtensions(withoutContdMarks(line)));

/** True for a capitalised line that is never a character's name. */
function isFalseCue(line: string): boolean {
  const text = upper(trimWhitespace(line));
  return (
    pdf.falseCueNames.includes(text) || toTransition.test(text) || pdf.standaloneTransitions.includes(text) || text.length <= 1
  );
}

/** Whether the text is laid out like extracted pages: headings, and cues standing right after other lines. */
export function looksLikeExtractedLayout(text: string): boolean {
  const lines = text.split('\n').map(trimWhitespace);
  let headings = 0;
  let cues = 0;
  let cuesAfterText = 0;
  lines.forEach((line, i) => {
    if (line === '') return;
    if (isHeading(line)) {
      headings++;
    } else if (line.length >= 2 && line.length <= 41 && cueShape.test(line) && !isFalseCue(line)) {
      cues++;
      if (i === 0 || lines[i - 1] !== '') cuesAfterText++;
    }
  });
  return headings >= 2 && cues >= 2 && cuesAfterText > cues / 2;
}

/** Positions for plain text that keeps its indentation: the margin plus a column width per leading column. */
function indentedPositions(lines: readonly string[]): number[] | undefined {
  const columns = lines.map((line) => {
    let count = 0;
    for (const ch of line) {
      if (ch === ' ') count++;
      else if (ch === '\t') count = (Math.floor(count / pdf.tabColumns) + 1) * pdf.tabColumns;
      else break;
    }
    return count;
  });
  const blank = lines.map((line) => trimWhitespace(line) === '');
  if (!columns.some((count, i) => count > 0 && !blank[i])) return undefined;
  return columns.map((count, i) => (blank[i] ? 0 : pdf.marginX + count * pdf.columnWidth));
}

interface KeptLine {
  readonly text: string;
  readonly sceneNumber: string | undefined;
  readonly repeat: boolean;
}

/** Whether the page layout put a continuation mark on the line: a cue after "(MORE)", the end of a heading. */
function layoutContinues(line: string, afterMore: boolean): boolean {
  const cue = speakerOf(line);
  if (afterMore && cue !== '' && cueShape.test(cue)) return true;
  const bare = endingContdMarks.reduce((text, mark) => text.replace(mark, ''), line);
  return bare !== line && isHeading(trimWhitespace(bare));
}

/** Whether the trimmed line is the page header that this program's PDF export prints. */
function isExportPageHeader(line: string): boolean {
  return exportPageHeader.test(line);
}

/**
 * The lines with this program's PDF page header, and the page number printed
 * right after it, made blank: the lines the export adds at the top of every
 * body page, which are never part of a title page. The line count stays.
 */
export function blankExportPageHeaders(lines: readonly string[]): string[] {
  const blanked = [...lines];
  lines.forEach((line, i) => {
    if (!isExportPageHeader(trimWhitespace(line))) return;
    blanked[i] = '';
    if (i + 1 < lines.length && pageNumber.test(trimWhitespace(lines[i + 1]))) blanked[i + 1] = '';
  });
  return blanked;
}

function isFurniture(line: string): boolean {
  const upperLine = upper(line);
  return (
    isExportPageHeader(line) ||
    pageNumber.test(line) ||
    contdTexts.includes(upperLine) ||
    upperLine === pdf.moreMark ||
    continuedLine.test(line)
  );
}

/**
 * The lines without page furniture, with the input index of each kept line.
 * A continuation mark goes where the page layout put it (a cue continued
 * after "(MORE)", a heading repeated on the next page); a writer's own
 * "(CONT'D)" after a cue stays.
 */
function removeFurniture(lines: readonly string[]): { kept: KeptLine[]; indexes: number[] } {
  const kept: KeptLine[] = [];
  const indexes: number[] = [];
  let afterMore = false;
  lines.forEach((raw, index) => {
    const trimmed = trimWhitespace(raw);
    if (isFurniture(trimmed)) {
      if (upper(trimmed) === pdf.moreMark) afterMore = true;
      return;
    }
    const withoutMarks = layoutContinues(trimmed, afterMore) ? withoutContdMarks(raw) : raw;
    afterMore = false;
    const { heading, sceneNumber } = splitPrintedSceneNumber(withoutMarks);
    const upperTrimmed = upper(trimmed);
    kept.push({
      text: trimWhitespace(heading),
      sceneNumber: sceneNumber ?? undefined,
      repeat: pdf.repeatMarks.some((mark) => upperTrimmed.includes(upper(mark))),
    });
    indexes.push(index);
  });
  return { kept, indexes };
}

/**
 * The names that stand as cues at least twice and are followed by speech at
 * least once, and, where lines have positions, every name printed at a cue's
 * place with lines at the dialogue's place (right of `dialogueLimit`, left
 * of the name) below it.
 */
function findCharacterNames(lines: readonly KeptLine[], positions?: readonly number[], dialogueLimit?: number): Set<string> {
  const counts = new Map<string, number>();
  const followed = new Set<string>();
  const nextText: (string | undefined)[] = [];
  for (let i = lines.length - 1, next: string | undefined; i >= 0; i--) {
    nextText[i] = next;
    if (lines[i].text !== '') next = lines[i].text;
  }
  const nextIndex: number[] = [];
  for (let i = lines.length - 1, next = -1; i >= 0; i--) {
    nextIndex[i] = next;
    if (lines[i].text !== '') next = i;
  }
  const placed = new Set<string>();
  lines.forEach(({ text }, i) => {
    if (text === '' || text.length > pdf.maxCueLength || isHeading(text)) return;
    const name = speakerOf(text);
    if (!cueShape.test(name) || isFalseCue(name)) return;
    counts.set(name, (counts.get(name) ?? 0) + 1);
    const next = nextText[i];
    if (
      next !== undefined &&
      (isParenthetical(next) || (!cueShape.test(next) && !isHeading(next) && !toTransition.test(next)))
    ) {
      followed.add(name);
      const at = positions?.[i];
      const below = positions?.[nextIndex[i]];
      if (at !== undefined && below !== undefined && dialogueLimit !== undefined && at > dialogueLimit && below > dialogueLimit && below < at - 7) {
        placed.add(name);
      }
    }
  });
  return new Set([...counts].filter(([name, count]) => (count >= 2 && followed.has(name)) || placed.has(name)).map(([name]) => name));
}

function columnsOf(positions: readonly number[]): number[] {
  const counts = new Map<number, number>();
  for (const position of positions) {
    const bucket = Math.floor(position / pdf.bucketSize + 0.5) * pdf.bucketSize;
    counts.set(bucket, (counts.get(bucket) ?? 0) + 1);
  }
  const needed = Math.max(pdf.columnMinLines, positions.length * pdf.columnMinShare);
  return [...counts].filter(([, count]) => count >= needed).map(([bucket]) => bucket).sort((a, b) => a - b);
}

/**
 * The x position that separates the action margin from the indented
 * columns: the midpoint of the two leftmost columns of line starts; none
 * when too few lines are measured or only one column shows.
 */
function marginThreshold(lines: readonly KeptLine[], positions: readonly number[]): number | undefined {
  const headingPositions: number[] = [];
  const bodyPositions: number[] = [];
  lines.forEach((line, i) => {
    const position = positions[i];
    if (!(position > 0) || line.sceneNumber !== undefined || leadingPrintedNumber.test(line.text)) return;
    (isHeading(line.text) ? headingPositions : bodyPositions).push(position);
  });
  const bodyColumns = columnsOf(bodyPositions);
  const bucket = (p: number) => Math.floor(p / pdf.bucketSize + 0.5) * pdf.bucketSize;
  const inUse =
    bodyColumns.length > 0 && headingPositions.every((p) => bucket(p) < bodyColumns[0])
      ? [...bodyPositions, ...headingPositions]
      : bodyPositions;
  if (inUse.length < pdf.minLines) return undefined;
  const columns = columnsOf(inUse);
  return columns.length < 2 ? undefined : Math.round((columns[0] + columns[1]) / 2);
}

/**
 * Fountain-style body text (no title page) rebuilt from laid-out lines: page
 * numbers, this program's page header, "(MORE)", "(CONT'D)" and "CONTINUED"
 * lines are removed, headings
 * repeated across a page break are written once, wrapped speeches and
 * paragraphs are joined, and every element gets the blank lines and marks
 * that the line classifier reads. `xPositions` holds one x per line for PDF
 * text; without it, indented plain text gets positions from its columns.
 */
export function classifyPdfText(text: string, xPositions?: readonly number[]): string {
  const lines = text.split('\n');
  const marginXs = xPositions ?? indentedPositions(lines);
  const { kept, indexes } = removeFurniture(lines);
  const keptMargins = marginXs && indexes.map((i) => marginXs[i] ?? 0);
  const keptPdf = xPositions && indexes.map((i) => xPositions[i] ?? 0);
  const marginLimit = keptMargins && marginThreshold(kept, keptMargins);
  const positions = keptPdf ?? keptMargins;
  const dialogueLimit = keptPdf ? (marginThreshold(kept, keptPdf) ?? pdf.defaultActionThreshold) : marginLimit;
  const names = findCharacterNames(kept, positions, dialogueLimit);
  const isName = (line: string) => names.has(speakerOf(line));
  const atMargin = (i: number) =>
    marginLimit === undefined || !keptMargins || !(keptMargins[i] > 0) || keptMargins[i] <= marginLimit;
  const typicalWidth = percentile(
    kept
      .map((line) => line.text)
      .filter((line) => line !== '' && !isHeading(line) && !isName(line) && !isParenthetical(line))
      .map((line) => line.length),
    0.97,
  );

  const out: string[] = [];
  const last = () => out[out.length - 1];
  const blankIfNeeded = () => {
    if (out.length > 0 && last() !== '') out.push('');
  };
  const joinToLast = (line: string) => {
    out[out.length - 1] = `${trimWhitespaceEnd(last())} ${line}`;
  };
  let state: 'action' | 'dialogue' = 'action';
  let lastHeading = '';
  let lastNumber: string | undefined;
  let speechHasLine = false;
  let previousAction: string | undefined;

  kept.forEach(({ text: line, sceneNumber, repeat }, i) => {
    let outputAsAction = false;
    const position = positions?.[i];
    const heading = line === '' ? undefined : recognizeSceneHeading(line);
    if (line === '') {
      out.push('');
      state = 'action';
    } else {
      if (state === 'dialogue') {
        if (dialogueLimit !== undefined && position !== undefined && position > 0 && position <= dialogueLimit) {
          state = 'action';
        } else if (!positions && speechHasLine && typicalWidth >= minTypicalWidth && line.length > minTypicalWidth) {
          state = 'action';
        }
      }
      const headingEndsSpeech =
        state === 'dialogue' &&
        speechHasLine &&
        heading !== undefined &&
        (heading.strong || (marginLimit === undefined && heading.settingText.includes(settingPeriod)));
      if (heading && !atMargin(i) && state === 'action') {
        blankIfNeeded();
        out.push(forcedAction + line);
        outputAsAction = true;
      } else if (heading && atMargin(i) && (state === 'action' || headingEndsSpeech)) {
        const headingText = upper(trimWhitespace(line.endsWith(pdf.headingContinuedMark) ? line.slice(0, -pdf.headingContinuedMark.length) : line));
        // A heading printed again is a new scene unless the page marks it as continued.
        if (!(headingText === lastHeading && (repeat || (sceneNumber !== undefined && sceneNumber === lastNumber)))) {
          blankIfNeeded();
          out.push(headingText, '');
          lastHeading = headingText;
          lastNumber = sceneNumber;
          state = 'action';
        }
      } else if (isTransition(line)) {
        blankIfNeeded();
        out.push(line, '');
        state = 'action';
      } else if (isName(line)) {
        blankIfNeeded();
        out.push(line);
        state = 'dialogue';
        speechHasLine = false;
      } else if (state === 'dialogue' && isParenthetical(line)) {
        out.push(line);
      } else if (state === 'dialogue') {
        const previous = last();
        if (previous !== undefined && !isParenthetical(previous) && !isName(previous)) joinToLast(line);
        else out.push(line);
        speechHasLine = true;
      } else if (continuesAction(line, last(), previousAction, typicalWidth)) {
        joinToLast(line);
        outputAsAction = true;
      } else {
        blankIfNeeded();
        out.push(line);
        outputAsAction = true;
      }
    }
    previousAction = outputAsAction ? line : undefined;
  });

  const joined = out
    .join('\n')
    .replace(/\n{4,}/g, '\n\n\n')
    .split('\n')
    .map(trimWhitespaceEnd)
    .join('\n');
  return `${trimWhitespace(joined)}\n`;
}

/** Whether an action line goes on the paragraph printed above it rather than starting one. */
function continuesAction(line: string, lastOutput: string | undefined, previousAction: string | undefined, width: number): boolean {
  if (lastOutput === undefined || lastOutput === '' || isHeading(lastOutput)) return false;
  if (sentenceEnds.has(lastOutput[lastOutput.length - 1])) return false;
  if (/^[a-z]/.test(line)) return true;
  return /\p{Ll}/u.test(line) && width >= minTypicalWidth && previousAction !== undefined && overflowsWidth(previousAction, line, width);
}
