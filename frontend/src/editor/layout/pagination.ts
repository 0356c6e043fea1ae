import type { ColumnRegion } from '../../model/columns';
import { codePointLength } from '../../model/codePoints';
import { lineIndentOf } from '../../model/elementTypes';
import { blankLinesBetween } from '../../model/elements';
import { isPageBreakText } from '../../model/markup';
import { firstLineAtOrAfter, type LayoutLine, type LineLayout, type LineMove, type LineRange } from './gridLayout';

/**
 * Cuts the continuous laid-out lines into pages as the printed script breaks
 * them, and renumbers the rows so that every page begins at a fixed stride on
 * one surface, with gap rows between pages. The writing surface and the PDF
 * both page a script with this, so the screen and the paper agree.
 *
 * - A scene heading keeps two lines below it on its page and a transition
 *   one; a heading left last on a page moves on with what follows it, unless
 *   it opened the page.
 * - An action breaks between its lines when at least two stay on each side;
 *   otherwise it moves on whole.
 * - A speech that does not fit whole moves on whole when its cue and three
 *   lines do not fit; otherwise it breaks where the page ends, keeping two
 *   lines on each side, with "(MORE)" below its last line on the page and
 *   its cue again, with " (CONT'D)", at the top of the next. Those two are
 *   marks on the sheet, not lines of the script.
 * - A dual-dialogue section is one block: its two sides share their rows, so
 *   a section that fits on a page moves whole to the next page, and one
 *   taller than a page is cut at the same row on both sides.
 * - A page begins with its first line on its row 0 (row 1 under a cue
 *   carried over); the blank rows before it vanish.
 */

/** Lines with their rows on the surface, and the page figures. */
export interface Pagination {
  /** The laid-out lines in the same order, each `row` now its row on the surface. */
  readonly lines: LayoutLine[];
  /** At least 1. */
  readonly pageCount: number;
  readonly rowsPerPage: number;
  /** Rows between one page's rows and the next page's first row; need not be whole. */
  readonly pageGapRows: number;
  /** What the sheets show besides the lines where a speech runs over a page, in page order. */
  readonly marks: readonly PageMark[];
}

/** "(MORE)" at the foot of a page, or a cue carried over with " (CONT'D)" at the top of the next. */
export interface PageMark {
  readonly kind: 'more' | 'continued';
  /** The row on the surface, as a line's `row`. */
  readonly row: number;
  /** Grid column of the mark's first character. */
  readonly indent: number;
  readonly text: string;
  /** The first line of the speech's cue, in the pagination's lines. */
  readonly cueLine: number;
}

export const moreMarkText = '(MORE)';
export const continuedMarkSuffix = " (CONT'D)";

/** The most changed lines put into a given-up page list in place, as arguments of one call. */
const maxAligned = 4096;

/** Below this many rows a page is too short to carry a speech over under its cue. */
const furnishedPageRows = 4;

/**
 * How many of an element's remaining lines go on this page: all when they
 * fit; otherwise as many as fit while at least two stay for the next page,
 * and none (the element moves on whole) when fewer than two would be left here.
 */
export function splitAllowance(remaining: number, available: number): number {
  if (remaining <= available) return remaining;
  const here = Math.min(available, remaining - 2);
  return here >= 2 ? here : 0;
}

/** The rows a page of the writing surface holds. */
export const editorRowsPerPage = 54;

/**
 * A pagination with what it takes to redo it after an edit: the lines it
 * was made from, its section spans, where every line went, and how every
 * page began.
 */
export interface PaginationState {
  readonly pagination: Pagination;
  readonly source: readonly LayoutLine[];
  readonly gap: number;
  /** The sections it was given; none when they were read from the lines. */
  readonly sections: readonly ColumnRegion[] | undefined;
  /** For the first line of each section span, one past its last line; 0 for every other line. */
  readonly spanEnd: Int32Array;
  readonly pageOf: Float64Array;
  readonly originOf: Float64Array;
  /** Per page: the first line of the block it begins with, the row of that block it begins at (-Infinity: all of it), its row 0. */
  readonly pageLine: number[];
  readonly pageCut: number[];
  readonly pageOrigin: number[];
  /** Per page: one past the last line read before the page's beginning was settled. */
  readonly pageSettled: number[];
  /** Per page: the first line of the cue of the speech it carries on, or -1. */
  readonly pageSpeech: number[];
  /** The lines that are page breaks, ascending. */
  readonly breaks: readonly number[];
}

/**
 * The lines broken into pages of `rowsPerPage` rows (at least 1) with
 * `gapRows` (at least 0) between pages. `sections` are the column sections
 * of the element list the lines were laid out from (`columnRegions`); when
 * they are not given, the sections are read from the lines themselves (a
 * right side starts again at its section's first row), which finds every
 * section with lines on both sides.
 */
export function paginate(
  lines: readonly LayoutLine[],
  rowsPerPage: number,
  gapRows = 3,
  sections?: readonly ColumnRegion[],
): Pagination {
  return repaginate(undefined, lines, rowsPerPage, gapRows, sections).pagination;
}

/** What a new pagination knows of the edit since the previous one, and how it may treat it. */
export interface RepaginateOptions {
  /**
   * The lines that alone changed since the previous pagination's lines, each keeping its
   * element, kind, row and first-line flag (a layout's `retexted`). Given, the lines are not
   * compared with the previous ones, which may be the same list rewritten in place.
   */
  readonly retexted?: LineRange;
  /**
   * How the previous pagination's lines were rewritten in place into these (a layout's `moved`).
   * Given, the lines are not compared with the previous ones, which are these rewritten.
   */
  readonly moved?: LineMove;
  /** The previous pagination is given up: its line list may become this one's, rewritten in place. */
  readonly inPlace?: boolean;
}

/** What a layout tells the pagination that follows it of the edit it made: `retexted` and `moved`. */
export function lineEdit(layout: LineLayout): Pick<RepaginateOptions, 'retexted' | 'moved'> {
  return { retexted: layout.retexted, moved: layout.moved };
}

/**
 * `paginate`, reusing the previous pagination where the lines did not
 * change: the walk resumes at the last page whose beginning was settled by
 * unchanged lines alone, and stops once, past the changed lines, a page
 * begins as one did before; the pages after it are the old ones moved.
 */
export function repaginate(
  previous: PaginationState | undefined,
  lines: readonly LayoutLine[],
  rowsPerPage: number,
  gapRows = 3,
  sections?: readonly ColumnRegion[],
  options: RepaginateOptions = {},
): PaginationState {
  const perPage = Math.max(1, rowsPerPage);
  const gap = Math.max(0, gapRows);
  const count = lines.length;
  let old = previous && previous.pagination.rowsPerPage === perPage && previous.gap === gap ? previous : undefined;
  // The previous lines rewritten into these, without word of how: nothing can be compared.
  if (old && old.source === lines && !options.retexted && !options.moved) old = undefined;
  const sameShape = old !== undefined && old.source.length === count && sameSections(old.sections, sections);
  const moved = options.moved;
  const retexted = options.retexted ?? (sameShape && !moved ? retextedLines(old!.source, lines) : undefined);
  if (sameShape && retexted && !breaksIn(old!.breaks, lines, retexted)) {
    return retextPages(old!, lines, sections, retexted, options.inPlace === true);
  }
  // The previous lines may be these rewritten, so without the pages to go with them nothing is compared.
  if (options.retexted) old = undefined;
  const spanEnd = new Int32Array(count);
  if (sections) markSectionSpans(spanEnd, lines, sections);
  else for (const [first, end] of inferredSectionSpans(lines)) spanEnd[first] = end;
  const pageOf = new Float64Array(count);
  const originOf = new Float64Array(count);
  const pageLine: number[] = [];
  const pageCut: number[] = [];
  const pageOrigin: number[] = [];
  const pageSettled: number[] = [];
  const pageSpeech: number[] = [];
  const furnished = perPage >= furnishedPageRows;
  const pages = { pageOf, originOf, pageLine, pageCut, pageOrigin, pageSettled, pageSpeech };
  const breaks = pageBreakLines(lines);
  const state = (pagination: Pagination): PaginationState => ({ pagination, source: lines, gap, sections, spanEnd, breaks, ...pages });
  if (count === 0) return state({ lines: [], pageCount: 1, rowsPerPage: perPage, pageGapRows: gap, marks: [] });

  const blockEnd = (l: number) => (spanEnd[l] > 0 ? spanEnd[l] : l + 1);
  const blockTop = (l: number) => {
    let top = lines[l].row;
    for (let k = l + 1; k < spanEnd[l]; k++) top = Math.min(top, lines[k].row);
    return top;
  };
  const blockBottom = (l: number) => {
    let bottom = lines[l].row;
    for (let k = l + 1; k < spanEnd[l]; k++) bottom = Math.max(bottom, lines[k].row);
    return bottom;
  };
  const place = (first: number, from: number, to: number, page: number, origin: number) => {
    const end = blockEnd(first);
    for (let l = first; l < end; l++) {
      const row = lines[l].row;
      if (row >= from && row < to) {
        pageOf[l] = page;
        originOf[l] = origin;
      }
    }
  };

  // The changed lines: [head, count - tail) here, [head, oldCount - tail) before. The lines of the
  // tail are the old ones, or all of them the old ones moved alike (by the rows and elements an
  // edit above them added), as a layout moves what lies past an edit.
  let head = 0;
  let tail = 0;
  // The previous lines' count: they may be these rewritten.
  const oldCount = old ? old.pageOf.length : 0;
  if (old && moved) {
    head = moved.from;
    tail = count - moved.to;
  } else if (old) {
    const before = old.source;
    const most = Math.min(count, before.length);
    while (head < most && before[head] === lines[head]) head++;
    if (most > head) {
      const lastBefore = before[before.length - 1];
      const last = lines[count - 1];
      const rows = last.row - lastBefore.row;
      const elements = last.element - lastBefore.element;
      while (tail < most - head && isMovedLine(before[before.length - 1 - tail], lines[count - 1 - tail], rows, elements)) tail++;
    }
  }
  if (old) {
    // A section reaching into the change changes as a whole.
    head = Math.min(head, spanStartBefore(old.spanEnd, head), spanStartBefore(spanEnd, head));
    tail = Math.max(
      0,
      Math.min(tail, count - spanEndAfter(spanEnd, count - tail), oldCount - spanEndAfter(old.spanEnd, oldCount - tail)),
    );
    if (head > Math.min(count - tail, oldCount - tail)) head = Math.min(count - tail, oldCount - tail);
  }
  const changedEnd = count - tail;
  const lineShift = old ? count - oldCount : 0;
  const rowShift = old && tail > 0 ? (moved ? moved.rows : lines[changedEnd].row - old.source[changedEnd - lineShift].row) : 0;
  const elementShift = old && tail > 0 ? (moved ? moved.elements : lines[changedEnd].element - old.source[changedEnd - lineShift].element) : 0;

  let page = 0;
  let pageFirst = 0; // the first line of the block the current page begins with
  let cut = -Infinity; // rows of that block above this went to earlier pages
  let origin = blockTop(0); // the row that is row 0 of the current page
  let settled = 0;
  let speech = -1; // the first line of the cue of the speech whose body the walk is in
  // Lines before this one are on pages the walk does not reach again: their records are kept whole.
  let keptLines = 0;
  if (old && oldCount > 0) {
    let resume = 0;
    while (resume + 1 < old.pageLine.length && old.pageSettled[resume + 1] <= head) resume++;
    page = resume;
    if (resume > 0) {
      keptLines = Math.min(head, old.pageLine[resume]);
      pageFirst = old.pageLine[resume];
      cut = old.pageCut[resume];
      origin = old.pageOrigin[resume];
      settled = old.pageSettled[resume];
      speech = old.pageSpeech[resume];
    }
    pageOf.set(old.pageOf.subarray(0, head));
    originOf.set(old.originOf.subarray(0, head));
    for (let q = 0; q < resume; q++) {
      pageLine.push(old.pageLine[q]);
      pageCut.push(old.pageCut[q]);
      pageOrigin.push(old.pageOrigin[q]);
      pageSettled.push(old.pageSettled[q]);
      pageSpeech.push(old.pageSpeech[q]);
    }
  }
  const beginPage = (readTo: number) => {
    pageLine.push(pageFirst);
    pageCut.push(cut);
    pageOrigin.push(origin);
    pageSettled.push(readTo);
    pageSpeech.push(speech >= 0 && pageFirst > speech ? speech : -1);
  };
  beginPage(settled);

  // From this line on the old pages were taken as they were: same lines, pages and rows.
  let movedUnchangedFrom = count;
  let seen = settled; // one past the last line the current page's decisions read
  let b = pageFirst;
  let speechEnd = speech >= 0 ? speechBodyEnd(lines, spanEnd, speech) : -1;
  if (speech >= 0) seen = Math.max(seen, Math.min(count, speechEnd + 1));
  let heading = -1; // the first line of a heading placed last on this page, while nothing followed it
  let headingOpensPage = false;
  let pageCount = 0;
  const read = (end: number) => {
    if (end > seen) seen = Math.min(count, end);
  };
  const placeLines = (from: number, to: number) => {
    for (let l = from; l < to; l++) {
      pageOf[l] = page;
      originOf[l] = origin;
    }
  };
  /**
   * Begins the next page at line `at`: from row `cutRow` of a section there, or continuing the
   * speech under way. A heading left last on the page moves with what follows it, unless it
   * opened the page. Answers true when the old pages from there on were taken.
   */
  const nextPage = (at: number, cutRow = -Infinity, carry = true): boolean => {
    if (carry && heading >= 0 && !headingOpensPage) at = heading;
    if (speech >= 0 && at <= speech) speech = -1;
    page++;
    pageFirst = at;
    cut = cutRow;
    const continues = speech >= 0;
    origin = cut !== -Infinity ? firstRowFrom(lines, at, blockEnd(at), cut) : continues && furnished ? lines[at].row - 1 : blockTop(at);
    heading = -1;
    b = at;
    beginPage(seen);
    if (old && cut === -Infinity && !continues && at >= changedEnd) {
      const match = findPage(old, at - lineShift, origin - rowShift);
      if (match >= 0) {
        pageCount = appendMovedPages(old, match, page, lineShift, rowShift, pages);
        if (lineShift === 0 && rowShift === 0 && elementShift === 0 && page === match) movedUnchangedFrom = at;
        return true;
      }
    }
    return false;
  };

  while (b < count) {
    const fresh = b === pageFirst;
    const line = lines[b];
    const k = line.row - origin; // the line's row on this page
    if (speech >= 0) {
      // The body of a speech: what does not fit goes on under its cue again, after "(MORE)".
      const rest = speechEnd - b;
      const room = perPage - k;
      if (rest <= room) {
        placeLines(b, speechEnd);
        b = speechEnd;
        speech = -1;
        continue;
      }
      let here = furnished ? splitAllowance(rest, room - 1) : Math.max(0, room);
      if (fresh && here < 1) here = Math.min(rest, Math.max(1, room - 1));
      placeLines(b, b + here);
      if (nextPage(b + here, -Infinity, false)) break;
      continue;
    }
    if (spanEnd[b] > 0) {
      const end = spanEnd[b];
      read(end);
      const top = blockTop(b);
      const bottom = blockBottom(b);
      const from = fresh ? cut : -Infinity;
      if (top - origin < perPage && bottom - origin < perPage) {
        place(b, from, Infinity, page, origin);
        heading = -1;
        b = end;
        continue;
      }
      if (!fresh) {
        if (nextPage(b)) break;
        continue;
      }
      // A section taller than a page: both sides break at the same row.
      const at = origin + perPage;
      place(b, from, at, page, origin);
      heading = -1;
      if (nextPage(b, at, false)) break;
      continue;
    }
    const end = elementEnd(lines, spanEnd, b);
    const size = end - b;
    if (line.isFirstLine && line.kind === 'character') {
      const bodyEnd = speechBodyEnd(lines, spanEnd, b);
      read(bodyEnd + 1);
      // A speech that does not fit whole starts on the next page unless its cue and three lines fit.
      if (!fresh && k + (bodyEnd - b) > perPage && k + size + 3 > perPage) {
        if (nextPage(b)) break;
        continue;
      }
      if (k + size <= perPage) {
        placeLines(b, end);
        heading = -1;
        speech = b;
        speechEnd = bodyEnd;
        b = end;
        continue;
      }
    } else if (line.isFirstLine && (line.kind === 'scene-heading' || line.kind === 'transition')) {
      read(end + 1);
      // A heading keeps two lines below it on its page, a transition one.
      const below = line.kind === 'scene-heading' ? 2 : 1;
      if (!fresh && k + size + below > perPage) {
        if (nextPage(b)) break;
        continue;
      }
      if (k + size <= perPage) {
        placeLines(b, end);
        heading = line.kind === 'scene-heading' ? b : -1;
        headingOpensPage = fresh;
        b = end;
        continue;
      }
    }
    // Any other element, or one too tall for a page: an action keeps two lines on each side of
    // a break; other lines break where the page ends.
    read(end + 1);
    const room = perPage - k;
    if (isPageBreakLine(line, size)) {
      // A page break takes its row and ends the page, unless nothing is on the page yet.
      placeLines(b, end);
      heading = -1;
      if (!fresh && end < count && nextPage(end, -Infinity, false)) break;
      if (fresh || end >= count) b = end;
      continue;
    }
    if (size <= room) {
      placeLines(b, end);
      heading = -1;
      b = end;
      continue;
    }
    let here = line.kind === 'action' ? splitAllowance(size, room) : Math.max(0, room);
    if (fresh && here < 1) here = Math.min(size, Math.max(1, room));
    if (here > 0) {
      placeLines(b, b + here);
      heading = -1;
    }
    if (nextPage(b + here, -Infinity, here === 0)) break;
  }
  if (pageCount === 0) pageCount = page + 1;

  const stride = perPage + gap;
  const oldPaged = old?.pagination.lines;
  // Given up, the old list takes the new records in place when the edit changed the number of
  // lines (so the frames that follow see another list); its records are first moved to the
  // places of the lines they may stand for.
  const aligned =
    options.inPlace === true && oldPaged !== undefined && lineShift !== 0 && oldPaged.length === oldCount && changedEnd - head <= maxAligned;
  let paged: LayoutLine[];
  if (aligned) {
    paged = oldPaged;
    paged.splice(head, oldCount - tail - head, ...new Array<LayoutLine>(changedEnd - head).fill(paged[0]));
  } else paged = oldPaged ? oldPaged.slice(0, keptLines) : [];
  const walked = oldPaged ? movedUnchangedFrom : count;
  for (let l = aligned ? keptLines : paged.length; l < walked; l++) {
    const line = lines[l];
    const row = pageOf[l] * stride + (line.row - originOf[l]);
    const o = l < head ? l : l >= changedEnd ? l - lineShift : -1;
    const reuse = oldPaged && o >= 0 ? (aligned ? paged[l] : oldPaged[o]) : undefined;
    // A line only moved in the layout (a wrap or a new element above it) keeps its record when
    // it lands where it was on the surface, as lines on the pages after an edit's page do.
    const record =
      reuse && reuse.row === row && ((!moved && old!.source[o] === line) || showsSameLine(reuse, line))
        ? reuse
        : {
            element: line.element,
            kind: line.kind,
            startOffset: line.startOffset,
            text: line.text,
            isFirstLine: line.isFirstLine,
            row,
            indent: line.indent,
          };
    if (aligned) paged[l] = record;
    else paged.push(record);
  }
  if (oldPaged && !aligned && walked < count) paged = paged.concat(oldPaged.slice(walked));
  const marks = pageMarks(paged, pageLine, pageSpeech, furnished, stride, old?.pagination.marks);
  return state({ lines: paged, pageCount, rowsPerPage: perPage, pageGapRows: gap, marks });
}

/**
 * The lines [from, to) outside which `lines` holds the records of `before`, when each of those
 * lines keeps its element, kind, row and first-line flag; none otherwise.
 */
function retextedLines(before: readonly LayoutLine[], lines: readonly LayoutLine[]): LineRange | undefined {
  const count = lines.length;
  let from = 0;
  while (from < count && before[from] === lines[from]) from++;
  let to = count;
  while (to > from && before[to - 1] === lines[to - 1]) to--;
  for (let l = from; l < to; l++) {
    const was = before[l];
    const line = lines[l];
    if (line.element !== was.element || line.kind !== was.kind || line.row !== was.row || line.isFirstLine !== was.isFirstLine) {
      return undefined;
    }
  }
  return { from, to };
}

/**
 * The pagination after an edit that changed only the texts of the lines in `retexted`: every
 * page begins where it did, and only those lines' records are new, written into a copy of the
 * old list or, `inPlace`, into the old list itself.
 */
function retextPages(
  old: PaginationState,
  lines: readonly LayoutLine[],
  sections: readonly ColumnRegion[] | undefined,
  retexted: LineRange,
  inPlace: boolean,
): PaginationState {
  const paged = inPlace ? old.pagination.lines : old.pagination.lines.slice();
  for (let l = retexted.from; l < retexted.to; l++) paged[l] = { ...lines[l], row: paged[l].row };
  const { pagination } = old;
  const marks = pageMarks(paged, old.pageLine, old.pageSpeech, pagination.rowsPerPage >= furnishedPageRows, pagination.rowsPerPage + old.gap, pagination.marks);
  return { ...old, source: lines, sections, pagination: { ...pagination, lines: paged, marks } };
}

/** True for the one line of a page-break element ("===") outside the sections. */
function isPageBreakLine(line: LayoutLine, size: number): boolean {
  return size === 1 && line.kind === 'action' && line.text.charCodeAt(0) === 0x3d /* = */ && isPageBreakText(line.text);
}

/** The lines of the list that are page breaks. */
function pageBreakLines(lines: readonly LayoutLine[]): number[] {
  const breaks: number[] = [];
  for (let l = 0; l < lines.length; l++) {
    const line = lines[l];
    if (line.isFirstLine && (l + 1 >= lines.length || lines[l + 1].isFirstLine) && isPageBreakLine(line, 1)) breaks.push(l);
  }
  return breaks;
}

/** True when a line of the range was a page break before or is one now: the pages must be walked again. */
function breaksIn(before: readonly number[], lines: readonly LayoutLine[], range: LineRange): boolean {
  if (before.some((l) => l >= range.from && l < range.to)) return true;
  for (let l = range.from; l < range.to; l++) if (isPageBreakLine(lines[l], 1)) return true;
  return false;
}

function sameSections(a: readonly ColumnRegion[] | undefined, b: readonly ColumnRegion[] | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  for (let s = 0; s < a.length; s++) {
    if (a[s].startIndex !== b[s].startIndex || a[s].sepIndex !== b[s].sepIndex || a[s].endIndex !== b[s].endIndex) return false;
  }
  return true;
}

/** Whether the line is the old one, or the old one moved by that many rows and elements. */
function isMovedLine(was: LayoutLine, line: LayoutLine, rows: number, elements: number): boolean {
  if (was === line) return rows === 0 && elements === 0;
  return line.row - was.row === rows && line.element - was.element === elements && showsSameText(was, line);
}

/** Whether two line records agree in all but their rows and elements. */
function showsSameText(a: LayoutLine, b: LayoutLine): boolean {
  return a.kind === b.kind && a.startOffset === b.startOffset && a.text === b.text && a.isFirstLine === b.isFirstLine && a.indent === b.indent;
}

/** Whether two line records agree in all but their rows. */
function showsSameLine(a: LayoutLine, b: LayoutLine): boolean {
  return a.element === b.element && showsSameText(a, b);
}

/** The old page that began whole at the line, with that row as its row 0; -1 when none did. */
function findPage(old: PaginationState, line: number, origin: number): number {
  let lo = 0;
  let hi = old.pageLine.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (old.pageLine[mid] < line) lo = mid + 1;
    else hi = mid;
  }
  return lo < old.pageLine.length &&
    old.pageLine[lo] === line &&
    old.pageCut[lo] === -Infinity &&
    old.pageSpeech[lo] < 0 &&
    old.pageOrigin[lo] === origin
    ? lo
    : -1;
}

/**
 * Takes the old pages from `match` on as pages from `page` on (the page
 * `match` began is the one just begun), moved by the lines and rows the edit
 * added; answers the page count.
 */
function appendMovedPages(
  old: PaginationState,
  match: number,
  page: number,
  lineShift: number,
  rowShift: number,
  into: Pick<PaginationState, 'pageOf' | 'originOf' | 'pageLine' | 'pageCut' | 'pageOrigin' | 'pageSettled' | 'pageSpeech'>,
): number {
  const pageShift = page - match;
  const from = old.pageLine[match];
  if (pageShift === 0) into.pageOf.set(old.pageOf.subarray(from), from + lineShift);
  else for (let l = from; l < old.pageOf.length; l++) into.pageOf[l + lineShift] = old.pageOf[l] + pageShift;
  if (rowShift === 0) into.originOf.set(old.originOf.subarray(from), from + lineShift);
  else for (let l = from; l < old.originOf.length; l++) into.originOf[l + lineShift] = old.originOf[l] + rowShift;
  for (let q = match + 1; q < old.pageLine.length; q++) {
    into.pageLine.push(old.pageLine[q] + lineShift);
    into.pageCut.push(old.pageCut[q] + rowShift);
    into.pageOrigin.push(old.pageOrigin[q] + rowShift);
    into.pageSettled.push(old.pageSettled[q] + lineShift);
    into.pageSpeech.push(old.pageSpeech[q] < 0 ? -1 : old.pageSpeech[q] + lineShift);
  }
  return old.pagination.pageCount + pageShift;
}

/** One past the last line of the element whose lines run on from line `l`, outside sections. */
function elementEnd(lines: readonly LayoutLine[], spanEnd: Int32Array, l: number): number {
  const element = lines[l].element;
  let end = l + 1;
  while (end < lines.length && spanEnd[end] === 0 && !lines[end].isFirstLine && lines[end].element === element) end++;
  return end;
}

/**
 * One past the last line of the speech whose cue begins at line `cue`: the
 * dialogue and parentheticals that follow the cue row by row.
 */
function speechBodyEnd(lines: readonly LayoutLine[], spanEnd: Int32Array, cue: number): number {
  let end = elementEnd(lines, spanEnd, cue);
  while (end < lines.length && spanEnd[end] === 0) {
    const line = lines[end];
    const previous = lines[end - 1];
    const continues = line.isFirstLine
      ? (line.kind === 'dialogue' || line.kind === 'parenthetical') &&
        blankLinesBetween(previous.kind, line.kind) === 0 &&
        line.row === previous.row + 1
      : line.element === previous.element;
    if (!continues) break;
    end++;
  }
  return end;
}

/** The text of the element whose first line is `first`, its lines joined as they were broken. */
function elementTextFrom(lines: readonly LayoutLine[], first: number): string {
  let text = lines[first].text;
  for (let l = first + 1; l < lines.length && !lines[l].isFirstLine && lines[l].element === lines[first].element; l++) {
    const previous = lines[l - 1];
    // A break at a space dropped that space; a word cut where the line was full dropped nothing.
    const cutWord = lines[l].startOffset === previous.startOffset + codePointLength(previous.text);
    text += (cutWord ? '' : ' ') + lines[l].text;
  }
  return text;
}

/**
 * "(MORE)" below the last line placed before each page that carries a speech
 * on, and its cue with " (CONT'D)" on that page's row 0; `before` when the
 * marks are the same.
 */
function pageMarks(
  paged: readonly LayoutLine[],
  pageLine: readonly number[],
  pageSpeech: readonly number[],
  furnished: boolean,
  stride: number,
  before: readonly PageMark[] | undefined,
): readonly PageMark[] {
  const marks: PageMark[] = [];
  if (furnished) {
    for (let q = 1; q < pageSpeech.length; q++) {
      const cue = pageSpeech[q];
      if (cue < 0) continue;
      const last = paged[pageLine[q] - 1];
      marks.push({ kind: 'more', row: last.row + 1, indent: moreIndent, text: moreMarkText, cueLine: cue });
      marks.push({ kind: 'continued', row: q * stride, indent: paged[cue].indent, text: elementTextFrom(paged, cue) + continuedMarkSuffix, cueLine: cue });
    }
  }
  return before && sameMarks(before, marks) ? before : marks;
}

const moreIndent = lineIndentOf('dialogue', 0);

function sameMarks(a: readonly PageMark[], b: readonly PageMark[]): boolean {
  if (a.length !== b.length) return false;
  for (let m = 0; m < a.length; m++) {
    const x = a[m];
    const y = b[m];
    if (x.kind !== y.kind || x.row !== y.row || x.indent !== y.indent || x.text !== y.text || x.cueLine !== y.cueLine) return false;
  }
  return true;
}

/** The first line of the span that holds line `l` past its first line, or `l`. */
function spanStartBefore(spanEnd: Int32Array, l: number): number {
  for (let k = Math.min(l, spanEnd.length) - 1; k >= 0; k--) {
    if (spanEnd[k] > 0) return spanEnd[k] > l ? k : l;
  }
  return l;
}

/** One past the last line of the span that holds line `l - 1`, or `l`. */
function spanEndAfter(spanEnd: Int32Array, l: number): number {
  for (let k = Math.min(l, spanEnd.length) - 1; k >= 0; k--) {
    if (spanEnd[k] > 0) return spanEnd[k] > l ? spanEnd[k] : l;
  }
  return l;
}

/** The smallest row at or below `from` among the lines [first, end). */
function firstRowFrom(lines: readonly LayoutLine[], first: number, end: number, from: number): number {
  let top = Infinity;
  for (let l = first; l < end; l++) if (lines[l].row >= from) top = Math.min(top, lines[l].row);
  return top;
}

/** Marks the line range [first, end) of every given section that has lines: spanEnd[first] = end. */
function markSectionSpans(spanEnd: Int32Array, lines: readonly LayoutLine[], sections: readonly ColumnRegion[]): void {
  for (let s = 0; s < sections.length; s++) {
    const first = firstLineAtOrAfter(lines, sections[s].startIndex + 1);
    const end = firstLineAtOrAfter(lines, sections[s].endIndex);
    if (end > first) spanEnd[first] = end;
  }
}

/**
 * Line ranges of the sections with lines on both sides, read from the lines:
 * the right side's first line is not below the line before it; the left side
 * is the run before it from the same row on; the right side runs while the
 * element indexes follow on (the skipped end marker breaks the run).
 */
function inferredSectionSpans(lines: readonly LayoutLine[]): [number, number][] {
  const spans: [number, number][] = [];
  for (let j = 1; j < lines.length; j++) {
    if (lines[j].row > lines[j - 1].row) continue;
    const top = lines[j].row;
    let first = j - 1;
    while (first > 0 && lines[first - 1].row >= top) first--;
    let end = j + 1;
    while (end < lines.length && lines[end].element - lines[end - 1].element <= 1) end++;
    spans.push([first, end]);
    j = end - 1;
  }
  return spans;
}
