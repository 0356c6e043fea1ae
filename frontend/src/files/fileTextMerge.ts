/**
 * A save that changes only what the writer changed. The file's text and the
 * editor text it reads as are lined up line by line; the writer's edits,
 * found as the difference between that editor text and the new one, are
 * placed onto the file's own text, so that every other line keeps its bytes:
 * its line breaks, indentation, marks, blank-line runs and everything else
 * the editor text writes differently.
 */
import type { EditOp } from '../account/editOps';
import { diffTextOps, equalLineRuns } from '../account/textDiff';
import { splitAtLineBreaks } from '../model/transitions';
import { trimWhitespace } from '../model/whitespace';

/** What a merge wrote: the text, and whether the edits were placed onto the file's text. */
export interface FileTextMerge {
  readonly text: string;
  /** False when the whole new text was written instead. */
  readonly placed: boolean;
}

/** Most differing lines between the file and its editor text that the line-up searches. */
const alignmentBound = 2000;

/**
 * Where one line of the editor text stands in the file: the file line, and
 * the stretch of the editor line ([coreStart, coreEnd]) that stands in the
 * file line from `fileCoreStart` on. Outside that stretch the two lines may
 * differ (indentation, a forcing mark, a scene-number mark).
 */
interface Anchor {
  readonly fileLine: number;
  readonly coreStart: number;
  readonly coreEnd: number;
  readonly fileCoreStart: number;
}

/** The anchor of an editor line in a file line of the same content, or none. */
function anchorOf(baseLine: string, fileLine: string, j: number): Anchor | undefined {
  if (baseLine === fileLine) return { fileLine: j, coreStart: 0, coreEnd: baseLine.length, fileCoreStart: 0 };
  const core = trimWhitespace(baseLine);
  if (core === '') {
    return trimWhitespace(fileLine) === '' ? { fileLine: j, coreStart: 0, coreEnd: 0, fileCoreStart: 0 } : undefined;
  }
  const fileCoreStart = fileLine.indexOf(core);
  if (fileCoreStart < 0) return undefined;
  const coreStart = baseLine.indexOf(core);
  return { fileLine: j, coreStart, coreEnd: coreStart + core.length, fileCoreStart };
}

/**
 * The anchor of each editor line; none for a line the file writes so
 * differently that it has no place of its own (such lines are replaced
 * together with their neighbours).
 */
function lineUp(baseLines: readonly string[], fileLines: readonly string[]): (Anchor | undefined)[] | undefined {
  const runs = equalLineRuns(baseLines.map(trimWhitespace), fileLines.map(trimWhitespace), alignmentBound);
  if (!runs) return undefined;
  const anchors = new Array<Anchor | undefined>(baseLines.length);
  let i = 0;
  let j = 0;
  // In a stretch that differs, each editor line takes the next file line
  // that holds its content; lines of the file that hold none stay between.
  const gap = (iEnd: number, jEnd: number) => {
    let from = j;
    for (let b = i; b < iEnd; b++) {
      for (let f = from; f < jEnd; f++) {
        const anchor = anchorOf(baseLines[b], fileLines[f], f);
        if (anchor) {
          anchors[b] = anchor;
          from = f + 1;
          break;
        }
      }
    }
  };
  for (const run of runs) {
    gap(run.oldLine, run.newLine);
    for (let t = 0; t < run.length; t++) {
      anchors[run.oldLine + t] = anchorOf(baseLines[run.oldLine + t], fileLines[run.newLine + t], run.newLine + t);
    }
    i = run.oldLine + run.length;
    j = run.newLine + run.length;
  }
  gap(baseLines.length, fileLines.length);
  return anchors;
}

function lineStarts(lines: readonly string[], breakLengths: (index: number) => number): number[] {
  const starts = new Array<number>(lines.length);
  let at = 0;
  for (let i = 0; i < lines.length; i++) {
    starts[i] = at;
    at += lines[i].length + (i < lines.length - 1 ? breakLengths(i) : 0);
  }
  return starts;
}

/** The line break the file uses most; "\n" for a file of one line. */
function usualBreak(breaks: readonly string[]): string {
  const counts = new Map<string, number>();
  let best = '\n';
  let bestCount = 0;
  for (const b of breaks) {
    const count = (counts.get(b) ?? 0) + 1;
    counts.set(b, count);
    if (count > bestCount) {
      best = b;
      bestCount = count;
    }
  }
  return best;
}

/** One stretch of the editor text to replace, with its place in the file. */
interface Region {
  s: number;
  e: number;
  fs: number;
  fe: number;
  firstOp: number;
  lastOp: number;
}

/**
 * The file's text with the writer's edits placed onto it: `base` is the
 * editor text that `file` reads as, `next` the editor text to save, and
 * `readsAs` gives the editor text of a file text. The answer is checked to
 * read as `next`; where the edits cannot be placed so, it is `next`
 * itself, the whole text.
 */
export function mergeEditsIntoFile(
  file: string,
  base: string,
  next: string,
  readsAs: (text: string) => string,
): FileTextMerge {
  if (base === next) return { text: file, placed: true };
  if (file === base) return { text: next, placed: true };
  const split = splitAtLineBreaks(file);
  const lineBreak = usualBreak(split.breaks);
  const fallback = { text: next, placed: false };

  const baseLines = base.split('\n');
  const anchors = lineUp(baseLines, split.lines);
  if (!anchors) return fallback;
  const baseStart = lineStarts(baseLines, () => 1);
  const fileStart = lineStarts(split.lines, (i) => split.breaks[i].length);
  const fileEnd = (j: number) => fileStart[j] + split.lines[j].length;
  const baseEnd = (i: number) => baseStart[i] + baseLines[i].length;
  const lineOf = (offset: number) => {
    let low = 0;
    let high = baseLines.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (baseStart[mid] <= offset) low = mid;
      else high = mid - 1;
    }
    return low;
  };

  const ops = diffTextOps(base, next, { mergeGap: 0 });
  const regions: Region[] = [];
  ops.forEach((op, index) => {
    const region = placeOp(op, index);
    const last = regions[regions.length - 1];
    if (last && region.s <= last.e) {
      if (region.s < last.s) {
        last.s = region.s;
        last.fs = region.fs;
      }
      if (region.e >= last.e) {
        last.e = region.e;
        last.fe = region.fe;
      }
      last.lastOp = index;
    } else {
      regions.push(region);
    }
  });

  /** The op's stretch, widened to whole lines where its ends have no place in the file. */
  function placeOp(op: EditOp, index: number): Region {
    let s = op.at;
    let e = op.at + op.del;
    let fs: number;
    let fe: number;
    const startLine = lineOf(s);
    const startAnchor = anchors![startLine];
    const startRel = s - baseStart[startLine];
    if (startAnchor && startRel >= startAnchor.coreStart && startRel <= startAnchor.coreEnd) {
      fs = fileStart[startAnchor.fileLine] + startAnchor.fileCoreStart + startRel - startAnchor.coreStart;
    } else if (startAnchor) {
      s = baseStart[startLine];
      fs = fileStart[startAnchor.fileLine];
    } else {
      let i = startLine - 1;
      while (i >= 0 && !anchors![i]) i--;
      s = i < 0 ? 0 : baseEnd(i);
      fs = i < 0 ? 0 : fileEnd(anchors![i]!.fileLine);
    }
    const endLine = lineOf(e);
    const endAnchor = anchors![endLine];
    const endRel = e - baseStart[endLine];
    if (endAnchor && endRel >= endAnchor.coreStart && endRel <= endAnchor.coreEnd) {
      fe = fileStart[endAnchor.fileLine] + endAnchor.fileCoreStart + endRel - endAnchor.coreStart;
    } else if (endAnchor) {
      e = baseEnd(endLine);
      fe = fileEnd(endAnchor.fileLine);
    } else {
      let i = endLine + 1;
      while (i < baseLines.length && !anchors![i]) i++;
      e = i >= baseLines.length ? base.length : baseStart[i];
      fe = i >= baseLines.length ? file.length : fileStart[anchors![i]!.fileLine];
    }
    return { s, e, fs, fe, firstOp: index, lastOp: index };
  }

  const shiftBefore = new Array<number>(ops.length + 1);
  shiftBefore[0] = 0;
  for (let k = 0; k < ops.length; k++) shiftBefore[k + 1] = shiftBefore[k] + ops[k].ins.length - ops[k].del;

  const parts: string[] = [];
  let fileAt = 0;
  for (const region of regions) {
    let replacement = next.slice(region.s + shiftBefore[region.firstOp], region.e + shiftBefore[region.lastOp + 1]);
    let { fs, fe } = region;
    // A line's own marks before and after its text (indentation, "!", "#12#")
    // stay with the text they belong to: a new line typed at the start of the
    // text goes before the marks, one typed at its end after them; a stretch
    // that takes the whole text and more takes them too.
    const startLine = lineOf(region.s);
    const startAnchor = anchors[startLine];
    if (startAnchor && startAnchor.fileCoreStart > 0 && region.s - baseStart[startLine] === startAnchor.coreStart) {
      if (region.e > baseStart[startLine] + startAnchor.coreEnd) {
        fs = fileStart[startAnchor.fileLine];
      } else if (replacement.includes('\n')) {
        const cut = replacement.lastIndexOf('\n') + 1;
        const marks = split.lines[startAnchor.fileLine].slice(0, startAnchor.fileCoreStart);
        replacement = replacement.slice(0, cut) + marks + replacement.slice(cut);
        fs = fileStart[startAnchor.fileLine];
      }
    }
    const endLine = lineOf(region.e);
    const endAnchor = anchors[endLine];
    if (endAnchor) {
      const fileLine = split.lines[endAnchor.fileLine];
      const tailStart = endAnchor.fileCoreStart + endAnchor.coreEnd - endAnchor.coreStart;
      if (tailStart < fileLine.length && region.e - baseStart[endLine] === endAnchor.coreEnd) {
        if (region.s < baseStart[endLine] + endAnchor.coreStart) {
          fe = fileEnd(endAnchor.fileLine);
        } else if (replacement.includes('\n')) {
          const cut = replacement.indexOf('\n');
          replacement = replacement.slice(0, cut) + fileLine.slice(tailStart) + replacement.slice(cut);
          fe = fileEnd(endAnchor.fileLine);
        }
      }
    }
    if (fs < fileAt) return fallback;
    parts.push(file.slice(fileAt, fs), replacement.split('\n').join(lineBreak));
    fileAt = fe;
  }
  parts.push(file.slice(fileAt));
  const merged = parts.join('');
  return readsAs(merged) === next ? { text: merged, placed: true } : fallback;
}
