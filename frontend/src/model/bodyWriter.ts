import { lineClassifier, type ClassifiedLine, type ClassifierState } from './classifyLines';
import { blankLinesBetween, type ScriptElement } from './elements';
import { openCommentsBefore, type OpenComment } from './markup';
import { baseLine, isMisread, settleBody, writtenElements, type BodyReading } from './scriptText';
import { trimWhitespace } from './whitespace';

/**
 * The body writer of an editor: `write` gives exactly what `bodyFromElements`
 * gives for the same elements, but keeps what it made of the last list it
 * wrote, so that writing the next one costs about what changed between the
 * two rather than the whole script.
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
 * against the round before it. The arrays of a round are made from the last
 * ones by splicing in what changed, so that nothing is walked line by line
 * but the lines read again.
 */
export class BodyWriter {
  private last: Round | undefined;
  private lastBody: Body | undefined;
  // The comment states of the lists asked last: the written elements and, where they differ, the elements as written.
  private readonly comments = [new CommentStates(), new CommentStates()];
  private blankBody = true;

  /** `chunkElements`: how many elements a piece of the body's text holds at most (see `defaultChunkElements`). */
  constructor(private readonly chunkElements = defaultChunkElements) {}

  /**
   * True when the body last written holds only whitespace (an empty list's
   * included), known without reading its text.
   */
  get blank(): boolean {
    return this.blankBody;
  }

  /** The body text of the elements, as `bodyFromElements` writes it. */
  write(written: readonly ScriptElement[]): string {
    if (written.length === 0) {
      this.last = undefined;
      this.lastBody = undefined;
      this.blankBody = true;
      return '';
    }
    let asked = 0;
    const { elements, commented } = writtenElements(written, (list) => this.comments[asked++].of(list));
    // The first round is made in the arrays of the last one: should it fail, the next write starts afresh.
    const previous = this.last;
    this.last = undefined;
    const { round: first, diff } = firstRound(elements, commented, previous);
    this.last = first;
    let round: Round = first;
    const forced = new Set<number>();
    let body: Body | undefined;
    const reading: BodyReading = {
      misread: (lines, changed) => {
        if (changed !== undefined) {
          for (const i of changed) forced.add(i);
          round = nextRound(round, lines, changed);
          body = undefined;
        }
        return round.misread;
      },
      body: (lines) => (body ??= joinBody(elements, lines, [...forced], diff, this.lastBody, this.chunkElements)).text,
      opening: () => openingLines(round.reading.lines),
    };
    const text = settleBody(elements, commented, first.lines.slice(), reading);
    this.lastBody = body;
    this.blankBody = round.reading.lastNonBlank < 0;
    return text;
  }
}

/** How many elements two lists share at their start and, apart from those, at their end. */
function sharedEnds(a: readonly ScriptElement[], b: readonly ScriptElement[]): { head: number; tail: number } {
  const most = Math.min(a.length, b.length);
  let head = 0;
  while (head < most && (a[head] === b[head] || sameElement(a[head], b[head]))) head++;
  let tail = 0;
  while (tail < most - head && (a[a.length - 1 - tail] === b[b.length - 1 - tail] || sameElement(a[a.length - 1 - tail], b[b.length - 1 - tail]))) tail++;
  return { head, tail };
}

/** An element with no text: what a list is followed by to learn the state after its last element. */
const end: ScriptElement = { kind: 'action', text: '' };

/**
 * `openCommentsBefore` of one list after another: the state before each
 * element is that of the last list where the elements before it are the same,
 * and read on from the first changed element only until it is again the state
 * the last list had before the same element.
 */
class CommentStates {
  private list: readonly ScriptElement[] = [];
  /** The state before each element and, last, after the last one. */
  private states: readonly OpenComment[] = [undefined];

  of(list: readonly ScriptElement[]): readonly OpenComment[] {
    const { list: old, states: before } = this;
    const n = list.length;
    const m = old.length;
    const { head, tail } = list === old ? { head: n, tail: 0 } : sharedEnds(list, old);
    const read: OpenComment[] = [];
    let at = head;
    let state = before[head];
    let stop = n - tail;
    for (;;) {
      const part = list.slice(at, stop);
      part.push(end);
      const states = openCommentsBefore(part, state);
      state = states[states.length - 1];
      for (let k = 0; k < states.length - 1; k++) read.push(states[k]);
      // From an element after the change on, the same state before it is the same state after it.
      if (stop === n || state === before[stop - n + m]) break;
      at = stop;
      stop = Math.min(n, stop + Math.max(64, stop - head));
    }
    // The states from `stop` on are the last ones, the one after the last element included.
    if (stop === n) read.push(state);
    const states = replaced(before, head, stop === n ? m + 1 : stop - n + m, read, true);
    this.list = list;
    this.states = states;
    return states.slice(0, n);
  }
}

/** Where a list of elements differs from the last one: the same elements before `start` and from `end` on (`oldEnd` in the last list). */
interface ElementDiff {
  readonly start: number;
  readonly end: number;
  readonly oldEnd: number;
}

/** One round of the writing: the element lines, the body lines they make, and how those read. */
interface Round {
  readonly elements: readonly ScriptElement[];
  readonly commented: readonly OpenComment[];
  /** Each element's line. */
  readonly lines: readonly string[];
  /** The index of each element's first body line. */
  readonly lineIndexes: Int32Array;
  readonly reading: Reading;
  /** The elements that do not read back as written, in order. */
  readonly misread: readonly number[];
}

/** The body's lines as the classifier reads them. */
interface Reading {
  readonly lines: readonly string[];
  readonly trimmed: readonly string[];
  readonly classified: readonly ClassifiedLine[];
  /** The classifier's state before each line. */
  readonly states: readonly ClassifierState[];
  readonly lastNonBlank: number;
}

/** New lines `start` up to `end` stand where the old lines `oldStart` up to `oldEnd` stood. */
interface Window {
  readonly start: number;
  readonly end: number;
  readonly oldStart: number;
  readonly oldEnd: number;
}

/** A written body and what it was joined from. */
interface Body {
  readonly elements: readonly ScriptElement[];
  /** The elements whose line is a forced form put in a later round. */
  readonly forced: readonly number[];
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
const defaultChunkElements = 64;

const initialState: ClassifierState = { speechOpen: false, speechHadDialogue: false, lastIdentity: undefined, openComment: undefined };
const noRound: Round = {
  elements: [],
  commented: [],
  lines: [],
  lineIndexes: new Int32Array(0),
  reading: { lines: [], trimmed: [], classified: [], states: [], lastNonBlank: -1 },
  misread: [],
};

// The arrays are made by splicing a few items into the last one, or into a
// copy of it (slice) where the last one is still read: the web view's engine
// runs concat, and the spreading of many arguments, as script, one item at a
// time. The arrays of the round a write starts from are read by nothing once
// the first round of the write is made, so they are spliced where they are:
// a copy of each would cost a script's worth of arrays at every report.

/**
 * The list with its items from `start` up to `end` replaced by `items`: a new
 * array, or with `reuse` (the list is read no more) the list itself where few
 * items go in.
 */
function replaced<T>(list: readonly T[], start: number, end: number, items: readonly T[], reuse = false): T[] {
  if (items.length <= splicedAtOnce) {
    const out = reuse ? (list as T[]) : list.slice();
    out.splice(start, end - start, ...items);
    return out;
  }
  const out = list.slice(0, start);
  for (const item of items) out.push(item);
  for (let i = end; i < list.length; i++) out.push(list[i]);
  return out;
}

/**
 * The old list with the old ranges that `parts` keep, in order, and the
 * runs between them in place of what the old list held there; with `reuse`
 * made in the old list itself as far as `replaced` makes it there.
 */
function assembled<T, R extends object>(
  old: readonly T[],
  parts: readonly ({ from: number; to: number } | R)[],
  items: (run: R) => readonly T[],
  reuse: boolean,
): T[] {
  let out = reuse ? (old as T[]) : old.slice();
  // From the last part to the first, so that the old indexes still hold where the next splice goes.
  let end = old.length;
  let pending: T[] = [];
  for (let p = parts.length - 1; p >= -1; p--) {
    const part = p >= 0 ? parts[p] : { from: 0, to: 0 };
    if ('from' in part) {
      if (pending.length > splicedAtOnce) out = replaced(out, part.to, end, pending);
      else if (pending.length > 0 || part.to < end) out.splice(part.to, end - part.to, ...pending);
      pending = [];
      end = part.from;
    } else {
      const run = items(part as R);
      if (pending.length === 0) pending = run.slice();
      else if (run.length > 0) {
        const merged = run.slice();
        for (const item of pending) merged.push(item);
        pending = merged;
      }
    }
  }
  return out;
}

/** Items spliced in with one call. */
const splicedAtOnce = 1024;

function sameElement(a: ScriptElement, b: ScriptElement): boolean {
  return a === b || (a.kind === b.kind && a.text === b.text);
}

/** Blank lines before element i's line in the body. */
function gapLines(elements: readonly ScriptElement[], i: number): number {
  return i === 0 ? 0 : blankLinesBetween(elements[i - 1].kind, elements[i].kind);
}

/** The body lines of one element line: the line, or its parts when it holds line breaks. */
function partsOf(line: string): readonly string[] {
  return line.includes('\n') ? line.split('\n') : [line];
}

/**
 * The body lines and line indexes of `elements` with `lines`, from those of
 * `last`, which differ in the elements `diff` and in nothing else: the body
 * lines from the gap before element `diff.start` up to the line of the element
 * at `diff.end` (whose gap can change with the element before it) are made
 * anew, the others are the last ones. With `reuse` the last body lines are
 * changed where they are (see `replaced`).
 */
function spliceLines(elements: readonly ScriptElement[], lines: readonly string[], last: Round, diff: ElementDiff, reuse: boolean) {
  const n = elements.length;
  const old = last.reading;
  const { start, end, oldEnd } = diff;
  const lineStart = (round: Round, list: readonly ScriptElement[], i: number) =>
    i === 0 ? 0 : i >= list.length ? round.reading.lines.length : round.lineIndexes[i] - gapLines(list, i);
  const from = lineStart(last, last.elements, start);
  // The old lines up to the line of the first element after the change.
  const oldTo = oldEnd < last.elements.length ? last.lineIndexes[oldEnd] : old.lines.length;
  const middle: string[] = [];
  // With as many elements as before, each index is read before it is written.
  const inPlace = reuse && n === last.lineIndexes.length;
  const lineIndexes = inPlace ? last.lineIndexes : new Int32Array(n);
  if (!inPlace) lineIndexes.set(last.lineIndexes.subarray(0, start));
  for (let i = start; i < end; i++) {
    if (gapLines(elements, i) > 0) middle.push('');
    lineIndexes[i] = from + middle.length;
    for (const part of partsOf(lines[i])) middle.push(part);
  }
  if (end < n && gapLines(elements, end) > 0) middle.push('');
  const to = from + middle.length;
  const shift = to - oldTo;
  for (let i = end; i < n; i++) lineIndexes[i] = last.lineIndexes[i - end + oldEnd] + shift;
  const bodyLines = replaced(old.lines, from, oldTo, middle, reuse);
  const trimmed = replaced(old.trimmed, from, oldTo, middle.map(trimWhitespace), reuse);
  return { bodyLines, trimmed, lineIndexes, window: { start: from, end: to, oldStart: from, oldEnd: oldTo } };
}

/**
 * The first round of a write, made from the first round of the last write
 * where the elements are the same, and in its arrays: that round is read no
 * more once this one is made.
 */
function firstRound(elements: readonly ScriptElement[], commented: readonly OpenComment[], previous: Round | undefined): { round: Round; diff: ElementDiff } {
  const last = previous ?? noRound;
  // The empty round is shared by every writer.
  const reuse = previous !== undefined;
  const n = elements.length;
  const m = last.elements.length;
  const same = (i: number, j: number) => sameElement(elements[i], last.elements[j]) && !commented[i] === !last.commented[j];
  let start = 0;
  while (start < n && start < m && same(start, start)) start++;
  let suffix = 0;
  while (suffix < n - start && suffix < m - start && same(n - 1 - suffix, m - 1 - suffix)) suffix++;
  const diff: ElementDiff = { start, end: n - suffix, oldEnd: m - suffix };
  const changed = new Array<string>(diff.end - start);
  for (let i = start; i < diff.end; i++) changed[i - start] = baseLine(elements[i], commented[i]);
  const lines = replaced(last.lines, start, diff.oldEnd, changed, reuse);
  const { bodyLines, trimmed, lineIndexes, window } = spliceLines(elements, lines, last, diff, reuse);
  const { reading, reread } = readAgain(last.reading, bodyLines, trimmed, [window], reuse);
  // Elements outside the change keep their answer unless a line of theirs was read again.
  const kept = last.misread.flatMap((j) => (j < start ? [j] : j >= diff.oldEnd ? [j - diff.oldEnd + diff.end] : []));
  const misread = recheck(elements, lineIndexes, reading, kept, [{ start, end: diff.end }], reread);
  return { round: { elements, commented, lines, lineIndexes, reading, misread }, diff };
}

/** The round after `round`, whose element lines `lines` differ from its own at the elements `changed`. */
function nextRound(round: Round, lines: readonly string[], changed: readonly number[]): Round {
  const { elements, lineIndexes } = round;
  const bodyLines = round.reading.lines.slice();
  const trimmed = round.reading.trimmed.slice();
  const windows: Window[] = [];
  for (const i of [...changed].sort((a, b) => a - b)) {
    // A forced form adds marks, never a line break, so the element keeps its number of lines.
    const parts = partsOf(lines[i]);
    const at = lineIndexes[i];
    for (let k = 0; k < parts.length; k++) {
      bodyLines[at + k] = parts[k];
      trimmed[at + k] = trimWhitespace(parts[k]);
    }
    windows.push({ start: at, end: at + parts.length, oldStart: at, oldEnd: at + parts.length });
  }
  const { reading, reread } = readAgain(round.reading, bodyLines, trimmed, windows, false);
  const misread = recheck(elements, lineIndexes, reading, round.misread, [], reread);
  return { ...round, lines: lines.slice(), reading, misread };
}

/**
 * The elements that do not read back as written, in order: `kept` (the last
 * answer, in the new indexes) for every element but those in `fresh` and
 * those whose first line lies in a stretch of lines read again, which are
 * asked again.
 */
function recheck(
  elements: readonly ScriptElement[],
  lineIndexes: Int32Array,
  reading: Reading,
  kept: readonly number[],
  fresh: readonly { start: number; end: number }[],
  reread: readonly { start: number; end: number }[],
): number[] {
  const asked: { start: number; end: number }[] = [...fresh];
  for (const lines of reread) asked.push({ start: firstElementAt(lineIndexes, lines.start), end: firstElementAt(lineIndexes, lines.end) });
  const inAsked = (i: number) => asked.some((range) => range.start <= i && i < range.end);
  const misread = kept.filter((i) => !inAsked(i));
  for (const { start, end } of asked) {
    for (let i = start; i < end; i++) {
      if (isMisread(elements[i], reading.classified[lineIndexes[i]], reading.lines[lineIndexes[i]]) && !misread.includes(i)) misread.push(i);
    }
  }
  return misread.sort((a, b) => a - b);
}

/** The first element whose first line is at `line` or after it. */
function firstElementAt(lineIndexes: Int32Array, line: number): number {
  let lo = 0;
  let hi = lineIndexes.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lineIndexes[mid] < line) lo = mid + 1;
    else hi = mid;
  }
  return lo;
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

/** The old index of new line i, given the windows (in order); -1 inside a window. */
function oldIndexOf(windows: readonly Window[], i: number): number {
  let start = 0;
  let oldStart = 0;
  for (const window of windows) {
    if (i < window.start) break;
    if (i < window.end) return -1;
    start = window.end;
    oldStart = window.oldEnd;
  }
  return i - start + oldStart;
}

/**
 * The reading of `lines`, which differ from the lines of `old` only in the
 * windows (in order, not overlapping), and the stretches of lines read again.
 * Unchanged lines whose reading cannot have changed keep their records; the
 * records of lines read again say nothing of their line numbers beyond this
 * module. With `reuse` the records of `old` are changed where they are (see
 * `replaced`); its lines are never read.
 */
function readAgain(old: Reading, lines: readonly string[], trimmed: readonly string[], windows: readonly Window[], reuse: boolean) {
  const n = lines.length;
  const classifier = lineClassifier(lines, {}, trimmed);
  const lastNow = classifier.lastNonBlank;
  // A cue candidate reads differently when no line of text follows it. When the
  // last line of text is not the same line as before, every line is read again
  // from the first that has it, or had it, or a changed line, after it.
  let rereadFrom = n;
  if (lastNow < 0 ? old.lastNonBlank >= 0 : oldIndexOf(windows, lastNow) !== old.lastNonBlank) {
    const firstChange = windows.length > 0 ? windows[0].start : n;
    rereadFrom = Math.min(Math.max(0, lastNow), old.lastNonBlank < firstChange ? Math.max(0, old.lastNonBlank) : firstChange);
  }
  // The old lines kept, as old index ranges, and the lines read again between them.
  const parts: ({ from: number; to: number } | { classified: ClassifiedLine[]; states: ClassifierState[] })[] = [];
  const reread: { start: number; end: number }[] = [];
  // The old index of line i is i − stretchStart + stretchOldStart between windows.
  let stretchStart = 0;
  let stretchOldStart = 0;
  let w = 0;
  let i = 0;
  let run: { start: number; classified: ClassifiedLine[]; states: ClassifierState[] } | undefined;
  const endRun = () => {
    if (!run) return;
    parts.push(run);
    reread.push({ start: run.start, end: i });
    run = undefined;
  };
  while (i < n) {
    if (!run) {
      // A line reads its neighbours' blankness: the line before a window is read again too.
      const next = Math.min(w < windows.length ? Math.max(0, windows[w].start - 1) : n, rereadFrom);
      if (i < next) {
        const from = i - stretchStart + stretchOldStart;
        parts.push({ from, to: from + next - i });
        i = next;
        continue;
      }
      classifier.resume(i === 0 ? initialState : old.states[i - stretchStart + stretchOldStart]);
      run = { start: i, classified: [], states: [] };
    }
    run.states.push(classifier.state());
    run.classified.push(classifier.classify(i));
    i++;
    // A window is passed once the line after it is read again as well.
    while (w < windows.length && i > windows[w].end) {
      stretchStart = windows[w].end;
      stretchOldStart = windows[w].oldEnd;
      w++;
    }
    if (i < n && i < rereadFrom && (w >= windows.length || i < windows[w].start - 1)) {
      const o = i - stretchStart + stretchOldStart;
      if (o > 0 && sameState(classifier.state(), old.states[o])) endRun();
    }
  }
  endRun();
  const reading: Reading = {
    lines,
    trimmed,
    classified: assembled(old.classified, parts, (run) => run.classified, reuse),
    states: assembled(old.states, parts, (run) => run.states, reuse),
    lastNonBlank: lastNow,
  };
  return { reading, reread };
}

/** The body's lines through the first blank one, joined. */
function openingLines(lines: readonly string[]): string {
  let end = 0;
  while (end < lines.length && trimWhitespace(lines[end]) !== '') end++;
  return lines.slice(0, end + 1).join('\n');
}

/** What stands before element i's line in the body. */
function gapBefore(elements: readonly ScriptElement[], i: number): string {
  return i === 0 ? '' : blankLinesBetween(elements[i - 1].kind, elements[i].kind) === 0 ? '\n' : '\n\n';
}

/** The text of the elements `start` up to `end` with the gaps before them. */
function chunkText(elements: readonly ScriptElement[], lines: readonly string[], start: number, end: number): string {
  const pieces = new Array<string>(end - start);
  for (let i = start; i < end; i++) pieces[i - start] = gapBefore(elements, i) + lines[i];
  return pieces.join('');
}

/**
 * The body joined from the element lines, as `bodyFromElements` joins them:
 * the last body's chunks where their elements, their gaps and their lines are
 * the same, new chunks for the others. The elements the diff names changed;
 * the one after them may have another gap; and those forced in a later round,
 * of this write or of the last, may have another line.
 */
function joinBody(
  elements: readonly ScriptElement[],
  lines: readonly string[],
  forced: readonly number[],
  diff: ElementDiff,
  last: Body | undefined,
  chunkElements: number,
): Body {
  const n = elements.length;
  const kept = last?.chunks ?? [];
  const m = last?.elements.length ?? 0;
  // In the new indexes: the last chunks before the change and those after it, the latter shifted.
  const shift = diff.end - diff.oldEnd;
  const before = kept.filter((chunk) => chunk.end <= diff.start);
  const after = kept.filter((chunk) => chunk.start > diff.oldEnd).map((chunk) => ({ ...chunk, start: chunk.start + shift, end: chunk.end + shift }));
  const from = before.length > 0 ? before[before.length - 1].end : 0;
  const to = after.length > 0 ? after[0].start : n;
  const touched = new Set(forced);
  for (const j of last?.forced ?? []) {
    if (j < diff.start) touched.add(j);
    else if (j >= diff.oldEnd) touched.add(j + shift);
  }
  const isTouched = (chunk: Chunk) => [...touched].some((i) => chunk.start <= i && i < chunk.end);
  const chunks: Chunk[] = [];
  const keep = (chunk: Chunk) => chunks.push(isTouched(chunk) ? { ...chunk, text: chunkText(elements, lines, chunk.start, chunk.end) } : chunk);
  // A run of small chunks would make the text of many pieces: past twice the
  // chunks the elements need, the body is chunked afresh.
  const fresh = m === 0 || before.length + after.length + Math.ceil((to - from) / chunkElements) > 2 * Math.ceil(n / chunkElements) + 4;
  const rebuild = (start: number, end: number) => {
    for (let at = start; at < end; at += chunkElements) {
      const stop = Math.min(end, at + chunkElements);
      chunks.push({ start: at, end: stop, text: chunkText(elements, lines, at, stop) });
    }
  };
  if (fresh) rebuild(0, n);
  else {
    before.forEach(keep);
    rebuild(from, to);
    after.forEach(keep);
  }
  let text = '';
  for (const chunk of chunks) text += chunk.text;
  return { elements, forced, chunks, text };
}
