/**
 * The line-based difference of two texts as edit operations: the common
 * prefix and suffix are cut off, the middles are compared line by line
 * (lines as numbers, Myers's greedy search bounded by an edit count), and
 * each changed stretch of lines is narrowed to the units that differ.
 */
import { splitsPair, type EditOp } from './editOps';

/** Options of `diffTextOps`. */
export interface DiffOptions {
  /** Most line edits searched before the whole middle is one replacement. */
  readonly maxEdits?: number;
  /** Operations closer than this many units become one. */
  readonly mergeGap?: number;
}

export const defaultMaxEdits = 1000;
export const defaultMergeGap = 200;

/** The pieces of the text that each end with "\n", then the rest when it does not end with one. */
export function splitLinesKeepingBreaks(text: string): string[] {
  const lines: string[] = [];
  let start = 0;
  for (;;) {
    const end = text.indexOf('\n', start);
    if (end < 0) break;
    lines.push(text.slice(start, end + 1));
    start = end + 1;
  }
  if (start < text.length) lines.push(text.slice(start));
  return lines;
}

/** How many units the texts share at their start, never cutting a surrogate pair. */
export function commonPrefixLength(a: string, b: string): number {
  const shorter = Math.min(a.length, b.length);
  let n = 0;
  while (n < shorter && a.charCodeAt(n) === b.charCodeAt(n)) n++;
  while (n > 0 && (splitsPair(a, n) || splitsPair(b, n))) n--;
  return n;
}

/** How many units (at most `limit`) the texts share at their end, never cutting a surrogate pair. */
export function commonSuffixLength(a: string, b: string, limit: number): number {
  let n = 0;
  while (n < limit && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) n++;
  while (n > 0 && (splitsPair(a, a.length - n) || splitsPair(b, b.length - n))) n--;
  return n;
}

/** A run of equal lines: from old line `oldLine` and new line `newLine`, `length` lines. */
export interface EqualRun {
  readonly oldLine: number;
  readonly newLine: number;
  readonly length: number;
}

/**
 * The runs of equal lines of the shortest line edit script between two
 * number lists, ascending; none when the script needs more than `bound` edits.
 */
function equalRuns(a: Int32Array, b: Int32Array, bound: number): EqualRun[] | undefined {
  const n = a.length;
  const m = b.length;
  const max = Math.min(n + m, bound);
  const offset = max + 1;
  const v = new Int32Array(2 * max + 3);
  // passes[d] holds the furthest x of each diagonal -d..d after pass d.
  const passes: Int32Array[] = [];
  let found = -1;
  outer: for (let d = 0; d <= max; d++) {
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1]) ? v[offset + k + 1] : v[offset + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[x] === b[y]) {
        x++;
        y++;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) {
        passes.push(v.slice(offset - d, offset + d + 1));
        found = d;
        break outer;
      }
    }
    passes.push(v.slice(offset - d, offset + d + 1));
  }
  if (found < 0) return undefined;

  const runs: EqualRun[] = [];
  let x = n;
  let y = m;
  for (let d = found; d > 0; d--) {
    const previous = passes[d - 1];
    const at = (k: number) => previous[k + d - 1];
    const k = x - y;
    const down = k === -d || (k !== d && at(k - 1) < at(k + 1));
    const previousK = down ? k + 1 : k - 1;
    const previousX = at(previousK);
    const startX = down ? previousX : previousX + 1;
    const startY = startX - k;
    if (x > startX) runs.push({ oldLine: startX, newLine: startY, length: x - startX });
    x = previousX;
    y = previousX - previousK;
  }
  if (x > 0) runs.push({ oldLine: 0, newLine: 0, length: x });
  return runs.reverse();
}

/**
 * The runs of equal lines of the shortest edit script that turns the old
 * lines into the new, ascending; none when it needs more than `bound` line
 * edits. Lines compare as numbers, one number per distinct line text.
 */
export function equalLineRuns(oldLines: readonly string[], newLines: readonly string[], bound: number): EqualRun[] | undefined {
  const numbers = new Map<string, number>();
  const numbered = (lines: readonly string[]) => {
    const out = new Int32Array(lines.length);
    for (let i = 0; i < lines.length; i++) {
      let id = numbers.get(lines[i]);
      if (id === undefined) {
        id = numbers.size;
        numbers.set(lines[i], id);
      }
      out[i] = id;
    }
    return out;
  };
  return equalRuns(numbered(oldLines), numbered(newLines), bound);
}

/** The operation that turns the old stretch at `offset` into the new one, narrowed to the units that differ. */
function gapOp(oldText: string, newText: string, offset: number): EditOp | undefined {
  const prefix = commonPrefixLength(oldText, newText);
  const suffix = commonSuffixLength(oldText, newText, Math.min(oldText.length, newText.length) - prefix);
  const del = oldText.length - prefix - suffix;
  const ins = newText.slice(prefix, newText.length - suffix);
  return del === 0 && ins === '' ? undefined : { at: offset + prefix, del, ins };
}

function lineOffsets(lines: readonly string[]): number[] {
  const offsets = new Array<number>(lines.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < lines.length; i++) offsets[i + 1] = offsets[i] + lines[i].length;
  return offsets;
}

/**
 * The operations that turn `old` into `next`, one per changed stretch of
 * lines; one whole replacement when the line edit script needs more than
 * `maxEdits` edits.
 */
export function lineDiff(old: string, next: string, maxEdits: number = defaultMaxEdits): EditOp[] {
  const oldLines = splitLinesKeepingBreaks(old);
  const newLines = splitLinesKeepingBreaks(next);
  const runs = equalLineRuns(oldLines, newLines, maxEdits);
  if (!runs) return old === next ? [] : [{ at: 0, del: old.length, ins: next }];

  const oldAt = lineOffsets(oldLines);
  const newAt = lineOffsets(newLines);
  const ops: EditOp[] = [];
  const gap = (oldFrom: number, oldTo: number, newFrom: number, newTo: number) => {
    if (oldFrom === oldTo && newFrom === newTo) return;
    const op = gapOp(old.slice(oldAt[oldFrom], oldAt[oldTo]), next.slice(newAt[newFrom], newAt[newTo]), oldAt[oldFrom]);
    if (op) ops.push(op);
  };
  let oldLine = 0;
  let newLine = 0;
  for (const run of runs) {
    gap(oldLine, run.oldLine, newLine, run.newLine);
    oldLine = run.oldLine + run.length;
    newLine = run.newLine + run.length;
  }
  gap(oldLine, oldLines.length, newLine, newLines.length);
  return ops;
}

/** Operations less than `gap` units apart joined into one that carries the old text between them. */
export function mergeNearOps(old: string, ops: readonly EditOp[], gap: number): EditOp[] {
  const merged: EditOp[] = [];
  for (const op of ops) {
    const kept = merged[merged.length - 1];
    if (kept && op.at - (kept.at + kept.del) < gap) {
      merged[merged.length - 1] = {
        at: kept.at,
        del: op.at + op.del - kept.at,
        ins: kept.ins + old.slice(kept.at + kept.del, op.at) + op.ins,
      };
    } else {
      merged.push(op);
    }
  }
  return merged;
}

/** The start of the line holding offset `at` (at itself when a line starts there). */
function lineStartAtOrBefore(text: string, at: number): number {
  return at === 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1;
}

/** The longest part of a shared suffix of `suffix` units that starts at a line start of `text`. */
function lineStartSuffix(text: string, suffix: number): number {
  const start = text.length - suffix;
  if (start === 0 || text.charCodeAt(start - 1) === 10) return suffix;
  const feed = text.indexOf('\n', start);
  return feed < 0 ? 0 : text.length - (feed + 1);
}

/** The operations that turn `old` into `next`: empty for equal texts. */
export function diffTextOps(old: string, next: string, options: DiffOptions = {}): EditOp[] {
  if (old === next) return [];
  const maxEdits = options.maxEdits ?? defaultMaxEdits;
  const mergeGap = options.mergeGap ?? defaultMergeGap;
  // The shared ends are cut at line boundaries, so the middles compare as whole lines: a middle
  // starting inside a line would pair its blank lines with the wrong ones and widen an edit onto
  // the line after it.
  const prefix = lineStartAtOrBefore(old, commonPrefixLength(old, next));
  const suffix = lineStartSuffix(old, commonSuffixLength(old, next, Math.min(old.length, next.length) - prefix));
  const oldMiddle = old.slice(prefix, old.length - suffix);
  const newMiddle = next.slice(prefix, next.length - suffix);
  let middleOps = lineDiff(oldMiddle, newMiddle, maxEdits);
  // Past the edit bound the middles are one replacement, narrowed to the units that differ.
  if (middleOps.length === 1 && middleOps[0].at === 0 && middleOps[0].del === oldMiddle.length) {
    const narrowed = gapOp(oldMiddle, newMiddle, 0);
    middleOps = narrowed ? [narrowed] : [];
  }
  const ops = middleOps.map((op) => ({ at: op.at + prefix, del: op.del, ins: op.ins }));
  return mergeNearOps(old, ops, mergeGap);
}
