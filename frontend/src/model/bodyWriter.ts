import { lineClassifier, type ClassifiedLine, type ClassifierState } from './classifyLines';
import { blankLinesBetween, type ScriptElement } from './elements';
import type { OpenComment } from './markup';
import { trimWhitespace } from './whitespace';
import { baseLine, isMisread, settleBody, writtenElements, type BodyReading } from './scriptText';

/**
 * The body writer of an editor: `write` gives exactly what `bodyFromElements`
 * gives for the same elements, but keeps what it read of the last list it
 * wrote, so that writing the next one costs what changed between the two
 * rather than the whole script.
 *
 * The body is settled in rounds (see `settleBody`); what a round needs is the
 * classification of every line. The classifier carries only a little state
 * from line to line, so after an edit the lines are read again from the line
 * before the first changed one, in the state the last reading had there,
 * until the state after a line is the one the last reading had after the
 * same unchanged line; from there on every line reads as it did. The lines
 * that look beyond their neighbours (a cue is not the last line of text) are
 * read again when the last line of text moves. The first round of each write
 * is read against the first round of the last write, each further round
 * against the round before it.
 */
export class BodyWriter {
  private last: Written | undefined;
  private lastBody: Body | undefined;

  /** The body text of the elements, as `bodyFromElements` writes it. */
  write(written: readonly ScriptElement[]): string {
    if (written.length === 0) {
      this.last = undefined;
      this.lastBody = undefined;
      return '';
    }
    const { elements, commented } = writtenElements(written);
    const first = firstRound(elements, commented, this.last);
    this.last = first;
    let round = first;
    let body: Body | undefined;
    const reading: BodyReading = {
      misread: (lines, changed) => {
        if (changed !== undefined) {
          round = nextRound(round, lines, changed);
          body = undefined;
        }
        return round.misread;
      },
      body: (lines) => (body ??= joinBody(elements, lines, this.lastBody)).text,
      opening: () => openingLines(round.reading.lines),
    };
    const text = settleBody(elements, commented, first.lines.slice(), reading);
    this.lastBody = body;
    return text;
  }
}

/** A written body and the element lines it was joined from. */
interface Body {
  readonly elements: readonly ScriptElement[];
  readonly lines: readonly string[];
  /** The text in pieces of consecutive elements, each its elements' lines with the gaps before them. */
  readonly chunks: readonly Chunk[];
  readonly text: string;
}

interface Chunk {
  /** The first element and one past the last. */
  readonly start: number;
  readonly end: number;
  readonly text: string;
}

/**
 * Elements a chunk of the body holds at most. The text handed on is the
 * chunks put together, which costs nothing until it is read; so a write
 * copies only the chunks it makes anew, and the reader of the text copies
 * the whole once, rather than the writer joining and the reader copying again.
 */
const chunkElements = 64;

/** One round of the writing: the element lines, the body lines they make, and how those read. */
interface Written {
  readonly elements: readonly ScriptElement[];
  readonly commented: readonly OpenComment[];
  /** Each element's line. */
  readonly lines: readonly string[];
  /** The index of each element's first body line. */
  readonly lineIndexes: readonly number[];
  readonly reading: Reading;
  /** The elements that do not read back as written, in order. */
  readonly misread: readonly number[];
  /** 1 for each element in `misread`. */
  readonly misreadFlags: Uint8Array;
  body?: string;
}

/** The body's lines as the classifier reads them. */
interface Reading {
  readonly lines: readonly string[];
  readonly classified: readonly ClassifiedLine[];
  /** The classifier's state before each line. */
  readonly states: readonly ClassifierState[];
  readonly lastNonBlank: number;
}

/** Lines changed between two readings: `start` up to `end` of the new lines, which stand in place of the old lines from `start` up to `oldEnd`. */
interface Changed {
  readonly start: number;
  readonly end: number;
  readonly oldEnd: number;
}

const emptyReading: Reading = { lines: [], classified: [], states: [], lastNonBlank: -1 };
const initialState: ClassifierState = { speechOpen: false, speechHadDialogue: false, lastIdentity: undefined, openComment: undefined };

function sameElement(a: ScriptElement, b: ScriptElement): boolean {
  return a === b || (a.kind === b.kind && a.text === b.text);
}

/** What stands before element i's line in the body. */
function gapBefore(elements: readonly ScriptElement[], i: number): string {
  return i === 0 ? '' : blankLinesBetween(elements[i - 1].kind, elements[i].kind) === 0 ? '\n' : '\n\n';
}

/**
 * The body joined from the element lines, as `bodyFromElements` joins them:
 * the last body's chunks before and after the elements whose lines or gaps
 * changed, and new chunks for those between.
 */
function joinBody(elements: readonly ScriptElement[], lines: readonly string[], last: Body | undefined): Body {
  const n = elements.length;
  const m = last?.elements.length ?? 0;
  const samePiece = (i: number, j: number) => lines[i] === last!.lines[j] && gapBefore(elements, i) === gapBefore(last!.elements, j);
  let prefix = 0;
  while (prefix < n && prefix < m && samePiece(prefix, prefix)) prefix++;
  let suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix && samePiece(n - 1 - suffix, m - 1 - suffix)) suffix++;
  const kept = last?.chunks ?? [];
  const chunks: Chunk[] = [];
  let c = 0;
  for (; c < kept.length && kept[c].end <= prefix; c++) chunks.push(kept[c]);
  let from = c > 0 ? kept[c - 1].end : 0;
  let d = kept.length;
  while (d > c && kept[d - 1].start >= m - suffix) d--;
  const to = d < kept.length ? kept[d].start + n - m : n;
  // A run of small chunks would make the text of many pieces: past twice the
  // chunks the elements need, the body is chunked afresh.
  const fresh = chunks.length + (kept.length - d) + Math.ceil((to - from) / chunkElements) > 2 * Math.ceil(n / chunkElements) + 4;
  if (fresh) {
    chunks.length = 0;
    from = 0;
  }
  const end = fresh ? n : to;
  for (let start = from; start < end; start += chunkElements) {
    const stop = Math.min(end, start + chunkElements);
    const pieces = new Array<string>(stop - start);
    for (let i = start; i < stop; i++) pieces[i - start] = gapBefore(elements, i) + lines[i];
    chunks.push({ start, end: stop, text: pieces.join('') });
  }
  if (!fresh) for (let k = d; k < kept.length; k++) chunks.push({ start: kept[k].start + n - m, end: kept[k].end + n - m, text: kept[k].text });
  let text = '';
  for (const chunk of chunks) text += chunk.text;
  return { elements, lines: lines.slice(), chunks, text };
}

/** The first round of a write: element lines taken over from the last write where the elements are the same. */
function firstRound(elements: readonly ScriptElement[], commented: readonly OpenComment[], last: Written | undefined): Written {
  const n = elements.length;
  const before = last?.elements ?? [];
  const m = before.length;
  const same = (i: number, j: number) => sameElement(elements[i], before[j]) && !commented[i] === !last!.commented[j];
  let prefix = 0;
  while (prefix < n && prefix < m && same(prefix, prefix)) prefix++;
  let suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix && same(n - 1 - suffix, m - 1 - suffix)) suffix++;
  const lines = new Array<string>(n);
  for (let i = 0; i < n; i++) {
    const j = i < prefix ? i : i >= n - suffix ? i - n + m : -1;
    lines[i] = j >= 0 ? last!.lines[j] : baseLine(elements[i], commented[i]);
  }
  const { bodyLines, lineIndexes } = splitLines(elements, lines);
  const old = last?.reading ?? emptyReading;
  const reading = reread(old, bodyLines, [lineDifference(old.lines, bodyLines)]);
  // An element whose first line kept its classification (the same record) and whose own value is unchanged reads as it did.
  const misread = misreadOf(elements, lineIndexes, reading, (i, line) => {
    const j = i < prefix ? i : i >= n - suffix ? i - n + m : -1;
    return j >= 0 && line === old.classified[last!.lineIndexes[j]] ? last!.misreadFlags[j] === 1 : undefined;
  });
  return { elements, commented, lines, lineIndexes, reading, ...misread };
}

/** The elements whose first line does not read back as them; `known` answers for those whose answer it still knows. */
function misreadOf(
  elements: readonly ScriptElement[],
  lineIndexes: readonly number[],
  reading: Reading,
  known: (i: number, line: ClassifiedLine) => boolean | undefined,
): { misread: number[]; misreadFlags: Uint8Array } {
  const misread: number[] = [];
  const misreadFlags = new Uint8Array(elements.length);
  for (let i = 0; i < elements.length; i++) {
    const line = reading.classified[lineIndexes[i]];
    if (known(i, line) ?? isMisread(elements[i], line, reading.lines[lineIndexes[i]])) {
      misread.push(i);
      misreadFlags[i] = 1;
    }
  }
  return { misread, misreadFlags };
}

/** The round after `round`, whose element lines `lines` differ from its own at the elements `changed`. */
function nextRound(round: Written, lines: readonly string[], changed: readonly number[]): Written {
  const { elements, lineIndexes } = round;
  const bodyLines = round.reading.lines.slice();
  const windows: Changed[] = [];
  for (const i of changed) {
    // A forced form adds marks, never a line break, so the element keeps its number of lines.
    const parts = lines[i].includes('\n') ? lines[i].split('\n') : [lines[i]];
    for (let k = 0; k < parts.length; k++) bodyLines[lineIndexes[i] + k] = parts[k];
    windows.push({ start: lineIndexes[i], end: lineIndexes[i] + parts.length, oldEnd: lineIndexes[i] + parts.length });
  }
  windows.sort((a, b) => a.start - b.start);
  const reading = reread(round.reading, bodyLines, windows);
  const misread = misreadOf(elements, lineIndexes, reading, (i, line) =>
    line === round.reading.classified[lineIndexes[i]] ? round.misreadFlags[i] === 1 : undefined,
  );
  return { ...round, lines: lines.slice(), reading, ...misread, body: undefined };
}

/** The body's lines through the first blank one, joined. */
function openingLines(lines: readonly string[]): string {
  let end = 0;
  while (end < lines.length && trimWhitespace(lines[end]) !== '') end++;
  return lines.slice(0, end + 1).join('\n');
}

/** The body's lines, split at "\n" as the classifier reads them, and the index of each element's first line. */
function splitLines(elements: readonly ScriptElement[], lines: readonly string[]) {
  const bodyLines: string[] = [];
  const lineIndexes = new Array<number>(elements.length);
  for (let i = 0; i < elements.length; i++) {
    if (i > 0 && blankLinesBetween(elements[i - 1].kind, elements[i].kind) !== 0) bodyLines.push('');
    lineIndexes[i] = bodyLines.length;
    // An element text should hold no line break; one that does takes more lines.
    if (lines[i].includes('\n')) bodyLines.push(...lines[i].split('\n'));
    else bodyLines.push(lines[i]);
  }
  return { bodyLines, lineIndexes };
}

/** Where the new lines differ from the old: one stretch between the common start and the common end. */
function lineDifference(old: readonly string[], lines: readonly string[]): Changed {
  const n = lines.length;
  const m = old.length;
  let start = 0;
  while (start < n && start < m && lines[start] === old[start]) start++;
  let suffix = 0;
  while (suffix < n - start && suffix < m - start && lines[n - 1 - suffix] === old[m - 1 - suffix]) suffix++;
  return { start, end: n - suffix, oldEnd: m - suffix };
}

function sameState(a: ClassifierState, b: ClassifierState): boolean {
  return (
    a === b ||
    (a.speechOpen === b.speechOpen &&
      a.speechHadDialogue === b.speechHadDialogue &&
      a.lastIdentity === b.lastIdentity &&
      a.openComment === b.openComment)
  );
}

/**
 * The reading of `lines`, which differ from the lines of `old` only in the
 * stretches `changed` (in order, not overlapping). Unchanged lines whose
 * reading cannot have changed keep their records; the records of lines read
 * again say nothing of their line numbers beyond this module.
 */
function reread(old: Reading, lines: readonly string[], changed: readonly Changed[]): Reading {
  const n = lines.length;
  const classifier = lineClassifier(lines);
  const classified = new Array<ClassifiedLine>(n);
  const states = new Array<ClassifierState>(n);
  // The old index of an unchanged line; -1 for a changed one.
  const oldIndexes = new Int32Array(n);
  {
    let shift = 0;
    let from = 0;
    for (const window of changed) {
      for (let i = from; i < window.start; i++) oldIndexes[i] = i + shift;
      for (let i = window.start; i < window.end; i++) oldIndexes[i] = -1;
      shift += window.oldEnd - window.end;
      from = window.end;
    }
    for (let i = from; i < n; i++) oldIndexes[i] = i + shift;
  }
  // A cue candidate reads differently when no line of text follows it. When the
  // last line of text is not the same line as before, every line is read again
  // from the first that has it, or had it, or a changed line, after it.
  const lastNow = classifier.lastNonBlank;
  let rereadFrom = n;
  if (lastNow < 0 ? old.lastNonBlank >= 0 : oldIndexes[lastNow] !== old.lastNonBlank) {
    rereadFrom = Math.max(0, lastNow);
    for (let i = 0; i < rereadFrom; i++) {
      if (oldIndexes[i] < 0 || oldIndexes[i] >= old.lastNonBlank) rereadFrom = i;
    }
  }
  let w = 0;
  let reading = false;
  let i = 0;
  while (i < n) {
    // A line reads its neighbours' blankness: the line before a changed stretch is read again too.
    const next = Math.min(w < changed.length ? Math.max(0, changed[w].start - 1) : n, rereadFrom);
    if (!reading) {
      if (i < next) {
        for (; i < next; i++) {
          classified[i] = old.classified[oldIndexes[i]];
          states[i] = old.states[oldIndexes[i]];
        }
        continue;
      }
      classifier.resume(i === 0 ? initialState : old.states[oldIndexes[i]]);
      reading = true;
    }
    states[i] = classifier.state();
    classified[i] = classifier.classify(i);
    i++;
    // A stretch is passed once the line after it is read again as well.
    while (w < changed.length && i > changed[w].end) w++;
    if (i < n && i < rereadFrom && (w >= changed.length || i < changed[w].start - 1)) {
      const o = oldIndexes[i];
      if (o > 0 && oldIndexes[i - 1] === o - 1 && sameState(classifier.state(), old.states[o])) reading = false;
    }
  }
  return { lines, classified, states, lastNonBlank: lastNow };
}
