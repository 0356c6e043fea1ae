import type { ColumnRegion } from '../../model/columns';
import { blankLinesBetween } from '../../model/elements';
import { firstLineAtOrAfter, type LayoutLine, type LineRange } from './gridLayout';

/**
 * Cuts the continuous laid-out lines into pages: never right after a scene
 * heading, never inside a speech, inside an element only between the lines
 * of an action; and renumbers the rows so that every page begins at a fixed
 * stride on one surface, with gap rows between pages.
 *
 * A dual-dialogue section is paginated as one block: its two sides share
 * their rows, so a section that fits on a page moves whole to the next page,
 * and one taller than a page is cut at the same row on both sides.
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
}

/** The rows a page of the writing surface holds. */
export const editorRowsPerPage = 54;

/**
 * Whether a page may begin at the line `index`: not at the first line, not
 * after a scene heading, not inside a speech, and inside an element only
 * between the lines of an action.
 */
export function isPageBreakAllowed(lines: readonly LayoutLine[], index: number): boolean {
  if (index <= 0 || index >= lines.length) return false;
  const line = lines[index];
  const previous = lines[index - 1];
  if (!line.isFirstLine) return line.kind === 'action';
  if (previous.kind === 'scene-heading') return false;
  return blankLinesBetween(previous.kind, line.kind) !== 0;
}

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
  /** The previous pagination is given up: its line list may become this one's, rewritten in place. */
  readonly inPlace?: boolean;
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
  const sameShape = old !== undefined && old.source.length === count && sameSections(old.sections, sections);
  const retexted = options.retexted ?? (sameShape ? retextedLines(old!.source, lines) : undefined);
  if (sameShape && retexted) return retextPages(old!, lines, sections, retexted, options.inPlace === true);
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
  const state = (pagination: Pagination): PaginationState => ({
    pagination,
    source: lines,
    gap,
    sections,
    spanEnd,
    pageOf,
    originOf,
    pageLine,
    pageCut,
    pageOrigin,
    pageSettled,
  });
  if (count === 0) return state({ lines: [], pageCount: 1, rowsPerPage: perPage, pageGapRows: gap });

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
  if (old) {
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
    // A section reaching into the change changes as a whole.
    head = Math.min(head, spanStartBefore(old.spanEnd, head), spanStartBefore(spanEnd, head));
    tail = Math.max(
      0,
      Math.min(tail, count - spanEndAfter(spanEnd, count - tail), before.length - spanEndAfter(old.spanEnd, before.length - tail)),
    );
    if (head > Math.min(count - tail, before.length - tail)) head = Math.min(count - tail, before.length - tail);
  }
  const changedEnd = count - tail;
  const lineShift = old ? count - old.source.length : 0;
  const rowShift = old && tail > 0 ? lines[changedEnd].row - old.source[changedEnd - lineShift].row : 0;
  const elementShift = old && tail > 0 ? lines[changedEnd].element - old.source[changedEnd - lineShift].element : 0;

  let page = 0;
  let pageFirst = 0; // the first line of the block the current page begins with
  let cut = -Infinity; // rows of that block above this went to earlier pages
  let origin = blockTop(0); // the row that is row 0 of the current page
  let settled = 0;
  // Lines before this one are on pages the walk does not reach again: their records are kept whole.
  let keptLines = 0;
  if (old && old.source.length > 0) {
    let resume = 0;
    while (resume + 1 < old.pageLine.length && old.pageSettled[resume + 1] <= head) resume++;
    page = resume;
    if (resume > 0) {
      keptLines = Math.min(head, old.pageLine[resume]);
      pageFirst = old.pageLine[resume];
      cut = old.pageCut[resume];
      origin = old.pageOrigin[resume];
      settled = old.pageSettled[resume];
    }
    pageOf.set(old.pageOf.subarray(0, head));
    originOf.set(old.originOf.subarray(0, head));
    for (let q = 0; q < resume; q++) {
      pageLine.push(old.pageLine[q]);
      pageCut.push(old.pageCut[q]);
      pageOrigin.push(old.pageOrigin[q]);
      pageSettled.push(old.pageSettled[q]);
    }
  }
  const beginPage = (readTo: number) => {
    pageLine.push(pageFirst);
    pageCut.push(cut);
    pageOrigin.push(origin);
    pageSettled.push(readTo);
  };
  beginPage(settled);

  // From this line on the old pages were taken as they were: same lines, pages and rows.
  let movedUnchangedFrom = count;
  let latest = -1; // latest block since pageFirst before which a page may begin
  let b = pageFirst;
  let pageCount = 0;
  while (b < count) {
    const end = blockEnd(b);
    const section = spanEnd[b] > 0;
    const top = section ? blockTop(b) : lines[b].row;
    const bottom = section ? blockBottom(b) : top;
    if (b > pageFirst && isPageBreakAllowed(lines, b)) latest = b;
    const overflows = top - origin >= perPage || (section && bottom - origin >= perPage);
    if (!overflows) {
      place(b, b === pageFirst ? cut : -Infinity, Infinity, page, origin);
      b = end;
      continue;
    }
    const startsOnPage = top - origin < perPage;
    const fitsOnAPage = bottom - top < perPage;
    if (latest > pageFirst) {
      // The walk goes on from the break: blocks after it are examined again for the new page.
      b = latest;
      cut = -Infinity;
    } else if (!startsOnPage || (fitsOnAPage && b !== pageFirst)) {
      cut = -Infinity;
    } else {
      // A section taller than the rest of the page: both sides break at the same row.
      const at = origin + perPage;
      place(b, b === pageFirst ? cut : -Infinity, at, page, origin);
      cut = at;
    }
    page++;
    pageFirst = b;
    latest = -1;
    origin = cut === -Infinity ? blockTop(b) : firstRowFrom(lines, b, blockEnd(b), cut);
    beginPage(end);
    if (old && cut === -Infinity && b >= changedEnd) {
      const match = findPage(old, b - lineShift, origin - rowShift);
      if (match >= 0) {
        pageCount = appendMovedPages(old, match, page, lineShift, rowShift, { pageOf, originOf, pageLine, pageCut, pageOrigin, pageSettled });
        if (lineShift === 0 && rowShift === 0 && elementShift === 0 && page === match) movedUnchangedFrom = b;
        break;
      }
    }
  }
  if (pageCount === 0) pageCount = page + 1;

  const stride = perPage + gap;
  const oldPaged = old?.pagination.lines;
  let paged: LayoutLine[] = oldPaged ? oldPaged.slice(0, keptLines) : [];
  const walked = oldPaged ? movedUnchangedFrom : count;
  for (let l = paged.length; l < walked; l++) {
    const line = lines[l];
    const row = pageOf[l] * stride + (line.row - originOf[l]);
    const o = l < head ? l : l >= changedEnd ? l - lineShift : -1;
    const reuse = oldPaged && o >= 0 ? oldPaged[o] : undefined;
    paged.push(
      // A line only moved in the layout (a wrap or a new element above it) keeps its record when
      // it lands where it was on the surface, as lines on the pages after an edit's page do.
      reuse && reuse.row === row && (old!.source[o] === line || showsSameLine(reuse, line))
        ? reuse
        : {
            element: line.element,
            kind: line.kind,
            startOffset: line.startOffset,
            text: line.text,
            isFirstLine: line.isFirstLine,
            row,
            indent: line.indent,
          },
    );
  }
  if (oldPaged && walked < count) paged = paged.concat(oldPaged.slice(walked));
  return state({ lines: paged, pageCount, rowsPerPage: perPage, pageGapRows: gap });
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
  return { ...old, source: lines, sections, pagination: { ...old.pagination, lines: paged } };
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
  return lo < old.pageLine.length && old.pageLine[lo] === line && old.pageCut[lo] === -Infinity && old.pageOrigin[lo] === origin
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
  into: Pick<PaginationState, 'pageOf' | 'originOf' | 'pageLine' | 'pageCut' | 'pageOrigin' | 'pageSettled'>,
): number {
  const pageShift = page - match;
  const from = old.pageLine[match];
  if (pageShift === 0) into.pageOf.set(old.pageOf.subarray(from), from + lineShift);
  else for (let l = from; l < old.source.length; l++) into.pageOf[l + lineShift] = old.pageOf[l] + pageShift;
  if (rowShift === 0) into.originOf.set(old.originOf.subarray(from), from + lineShift);
  else for (let l = from; l < old.source.length; l++) into.originOf[l + lineShift] = old.originOf[l] + rowShift;
  for (let q = match + 1; q < old.pageLine.length; q++) {
    into.pageLine.push(old.pageLine[q] + lineShift);
    into.pageCut.push(old.pageCut[q] + rowShift);
    into.pageOrigin.push(old.pageOrigin[q] + rowShift);
    into.pageSettled.push(old.pageSettled[q] + lineShift);
  }
  return old.pagination.pageCount + pageShift;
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
