import type { ColumnRegion, ColumnRegionSource } from '../../model/columns';
import { firstSectionFrom } from '../../model/sectionList';
import { codePointLength } from '../../model/codePoints';
import { lineIndentOf } from '../../model/elementTypes';
import { blankLinesBetween } from '../../model/elements';
import { isPageBreakText } from '../../model/markup';
import { pageOfRow, type LayoutLine, type LineLayout, type LineMove, type LineRange } from './gridLayout';
import { firstLineAtOrAfter, LineList, type LineSource } from './lineList';
import { PageTable, type PageStart } from './pageTable';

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
  readonly lines: LineSource;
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
  readonly pagination: ListPagination;
  readonly source: LineSource;
  readonly gap: number;
  /** The sections it was given; none when they were read from the lines. */
  readonly sections: ColumnRegionSource | undefined;
  /** Where the sections' lines lie in `source`. */
  readonly spans: SectionSpans;
  /** How every page began. */
  readonly pages: PageTable;
  /** How its lines came from the pagination before it, when they did. */
  readonly moved?: PageMove;
}

/**
 * How one page list came from another, `before`: the lines before `from` are its records, those
 * in [from, to) are new, and from `to` on they are its lines from `oldTo` on, moved by `elements`
 * elements and `pages` pages.
 */
export interface PageMove {
  readonly before: LineList;
  readonly from: number;
  readonly to: number;
  readonly oldTo: number;
  readonly elements: number;
  readonly pages: number;
}

/** A pagination whose lines are an array, as `paginate` answers. */
export type WholePagination = Pagination & { readonly lines: LayoutLine[] };

/** A pagination whose lines are a `LineList`, as `repaginate` answers. */
export type ListPagination = Pagination & { readonly lines: LineList };

/**
 * The lines broken into pages of `rowsPerPage` rows (at least 1) with
 * `gapRows` (at least 0) between pages. `sections` are the column sections
 * of the element list the lines were laid out from (`columnRegions`); when
 * they are not given, the sections are read from the lines themselves (a
 * right side starts again at its section's first row), which finds every
 * section with lines on both sides.
 */
export function paginate(
  lines: LineSource,
  rowsPerPage: number,
  gapRows = 3,
  sections?: ColumnRegionSource,
): WholePagination {
  const { pagination } = repaginate(undefined, lines, rowsPerPage, gapRows, sections);
  return { ...pagination, lines: pagination.lines.toArray() };
}

/** What a new pagination knows of the edit since the previous one, and how it may treat it. */
export interface RepaginateOptions {
  /**
   * The lines that alone changed since the previous pagination's lines, each keeping its
   * element, kind, row and first-line flag (a layout's `retexted`). Given, the lines are not
   * compared with the previous ones.
   */
  readonly retexted?: LineRange;
  /** How the previous pagination's lines became these (a layout's `moved`). Given, the lines are not compared. */
  readonly moved?: LineMove;
  /** The previous pagination is given up. */
  readonly inPlace?: boolean;
  /** Lines a chunk of a new page list holds, and pages a chunk of its page table (small ones in tests, to reach the chunks' edges). */
  readonly chunkLines?: number;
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
  lines: LineSource,
  rowsPerPage: number,
  gapRows = 3,
  sections?: ColumnRegionSource,
  options: RepaginateOptions = {},
): PaginationState {
  const perPage = Math.max(1, rowsPerPage);
  const gap = Math.max(0, gapRows);
  const stride = perPage + gap;
  const count = lines.length;
  // The lines the walk reads: a whole pagination reads them from an array.
  let walkLines: LineSource = lines;
  const lineAt = (l: number) => walkLines.at(l) as LayoutLine;
  let old = previous && previous.pagination.rowsPerPage === perPage && previous.gap === gap ? previous : undefined;
  const sameShape = old !== undefined && old.source.length === count && sameSections(old.sections, sections);
  // A list of lines never changes: the same list, the same pages.
  if (sameShape && old!.source === lines && lines instanceof LineList) return old!;
  const moved = options.moved;
  const retexted = options.retexted ?? (sameShape && !moved ? retextedLines(old!.source, lines) : undefined);
  if (sameShape && retexted && !breaksIn(old!.source, lines, retexted)) {
    return retextPages(old!, lines, sections, retexted);
  }
  // The lines changed in other ways than those told: without knowing how, nothing is compared.
  if (options.retexted) old = undefined;
  const spans = sections ? givenSpans(lines, sections) : inferredSpans(lines);
  if (!old && lines instanceof LineList) walkLines = lines.toArray();
  const walkSpans = !old && sections ? spansOfEnds(sectionEnds(walkLines, sections)) : spans;
  const furnished = perPage >= furnishedPageRows;
  const state = (pagination: ListPagination, pages: PageTable): PaginationState => ({ pagination, source: lines, gap, sections, spans, pages });
  const chunkLines = options.chunkLines;
  if (count === 0) {
    return state({ lines: LineList.from([], { stride, chunkLines }), pageCount: 1, rowsPerPage: perPage, pageGapRows: gap, marks: [] }, PageTable.empty(chunkLines));
  }

  const spanEnd = (l: number) => walkSpans.endAt(l);
  const blockEnd = (l: number) => {
    const end = spanEnd(l);
    return end > 0 ? end : l + 1;
  };
  const blockTop = (l: number) => {
    let top = lineAt(l).row;
    for (let k = l + 1, end = spanEnd(l); k < end; k++) top = Math.min(top, lineAt(k).row);
    return top;
  };
  const blockBottom = (l: number) => {
    let bottom = lineAt(l).row;
    for (let k = l + 1, end = spanEnd(l); k < end; k++) bottom = Math.max(bottom, lineAt(k).row);
    return bottom;
  };

  // The changed lines: [head, count - tail) here, [head, oldCount - tail) before. The lines of the
  // tail are the old ones, or all of them the old ones moved alike (by the rows and elements an
  // edit above them added), as a layout moves what lies past an edit.
  let head = 0;
  let tail = 0;
  const oldCount = old ? old.source.length : 0;
  if (old && moved) {
    head = moved.from;
    tail = count - moved.to;
  } else if (old) {
    const before = old.source;
    const most = Math.min(count, before.length);
    while (head < most && before.at(head) === lines.at(head)) head++;
    if (most > head) {
      const lastBefore = before.at(before.length - 1)!;
      const last = lineAt(count - 1);
      const rows = last.row - lastBefore.row;
      const elements = last.element - lastBefore.element;
      while (tail < most - head && isMovedLine(before.at(before.length - 1 - tail)!, lineAt(count - 1 - tail), rows, elements)) tail++;
    }
  }
  if (old) {
    // A section reaching into the change changes as a whole.
    head = Math.min(head, old.spans.startBefore(head), spans.startBefore(head));
    tail = Math.max(0, Math.min(tail, count - spans.endAfter(count - tail), oldCount - old.spans.endAfter(oldCount - tail)));
    if (head > Math.min(count - tail, oldCount - tail)) head = Math.min(count - tail, oldCount - tail);
  }
  const changedEnd = count - tail;
  const lineShift = old ? count - oldCount : 0;
  const rowShift = old && tail > 0 ? (moved ? moved.rows : lineAt(changedEnd).row - old.source.at(changedEnd - lineShift)!.row) : 0;
  const elementShift =
    old && tail > 0 ? (moved ? moved.elements : lineAt(changedEnd).element - old.source.at(changedEnd - lineShift)!.element) : 0;

  let page = 0;
  let pageFirst = 0; // the first line of the block the current page begins with
  let cut = -Infinity; // rows of that block above this went to earlier pages
  let settled = 0;
  let speech = -1; // the first line of the cue of the speech whose body the walk is in
  if (old && oldCount > 0) {
    // The last page settled by lines before the change (pages are settled in order).
    let resume = old.pages.lastSettledBefore(head);
    // A page is settled by the lines that begin it, so it begins before the change.
    if (old.pages.at(resume).line > head) resume = 0;
    page = resume;
    if (resume > 0) {
      const start = old.pages.at(resume);
      pageFirst = start.line;
      cut = start.cut;
      settled = start.settled;
      speech = start.speech;
    }
  }
  const firstPage = page;
  let origin = page > 0 ? old!.pages.at(page).origin : blockTop(0); // the row that is row 0 of the current page
  // Lines before the walk's first are on pages it does not reach again: their records are kept whole.
  const walkFrom = pageFirst;
  // Each walked line's page and the row that is row 0 of its page, from the walk's first line on.
  // (-1: not placed by the walk.) A whole pagination knows how many lines it walks.
  let pageOf = new Float64Array(old ? 256 : count).fill(-1);
  let originOf = new Float64Array(pageOf.length);
  const placeLine = (l: number, page: number, origin: number) => {
    const at = l - walkFrom;
    if (at >= pageOf.length) {
      const size = Math.max(at + 1, pageOf.length * 2);
      const pages = new Float64Array(size).fill(-1);
      pages.set(pageOf);
      const origins = new Float64Array(size);
      origins.set(originOf);
      pageOf = pages;
      originOf = origins;
    }
    pageOf[at] = page;
    originOf[at] = origin;
  };
  const place = (first: number, from: number, to: number, page: number, origin: number) => {
    const end = blockEnd(first);
    for (let l = first; l < end; l++) {
      const row = lineAt(l).row;
      if (row >= from && row < to) {
        placeLine(l, page, origin);
      }
    }
  };
  // The pages the walk begins, from `firstPage` on.
  const fresh: PageStart[] = [];
  const beginPage = (readTo: number) => {
    fresh.push({ line: pageFirst, cut, origin, settled: readTo, speech: speech >= 0 && pageFirst > speech ? speech : -1 });
  };
  beginPage(settled);

  // Where the walk stopped: from this line on the lines are the old ones from `oldStop` on, their
  // pages moved by `pageShift`; from page `oldPageStop` on the old pages were taken.
  let stop = count;
  let oldStop = oldCount;
  let pageShift = 0;
  let oldPageStop = old ? old.pages.length : 0;
  let seen = settled; // one past the last line the current page's decisions read
  let b = pageFirst;
  let speechEnd = speech >= 0 ? speechBodyEnd(walkLines, walkSpans, speech) : -1;
  if (speech >= 0) seen = Math.max(seen, Math.min(count, speechEnd + 1));
  let heading = -1; // the first line of a heading placed last on this page, while nothing followed it
  let headingOpensPage = false;
  let pageCount = 0;
  const read = (end: number) => {
    if (end > seen) seen = Math.min(count, end);
  };
  const placeLines = (from: number, to: number) => {
    for (let l = from; l < to; l++) {
      placeLine(l, page, origin);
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
    origin = cut !== -Infinity ? firstRowFrom(walkLines, at, blockEnd(at), cut) : continues && furnished ? lineAt(at).row - 1 : blockTop(at);
    heading = -1;
    b = at;
    beginPage(seen);
    if (old && cut === -Infinity && !continues && at >= changedEnd) {
      const match = findPage(old, at - lineShift, origin - rowShift);
      if (match >= 0) {
        pageCount = old.pagination.pageCount + page - match;
        oldPageStop = match + 1;
        stop = at;
        oldStop = at - lineShift;
        pageShift = page - match;
        return true;
      }
    }
    return false;
  };

  while (b < count) {
    const fresh = b === pageFirst;
    const line = lineAt(b);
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
    if (spanEnd(b) > 0) {
      const end = spanEnd(b);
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
    const end = elementEnd(walkLines, walkSpans, b);
    const size = end - b;
    if (line.isFirstLine && line.kind === 'character') {
      const bodyEnd = speechBodyEnd(walkLines, walkSpans, b);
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

  // The walked lines' records; a line the edit did not change (before it, or only moved in the
  // layout by a wrap or a new element above it) keeps its record when it lands where it was.
  const oldPaged = old?.pagination.lines;
  const records: LayoutLine[] = [];
  const recordPages: number[] = [];
  const recordRows: number[] = [];
  for (let l = walkFrom; l < stop; l++) {
    if (l - walkFrom >= pageOf.length || pageOf[l - walkFrom] < 0) {
      // A line of the section the walk's first page began inside, placed above that page.
      records.push(oldPaged!.at(l)!);
      recordPages.push(oldPaged!.pageAt(l));
      recordRows.push(oldPaged!.rowOnPageAt(l));
      continue;
    }
    const line = lineAt(l);
    const onPage = line.row - originOf[l - walkFrom];
    const linePage = pageOf[l - walkFrom];
    const row = linePage * stride + onPage;
    const o = l < head ? l : l >= changedEnd ? l - lineShift : -1;
    // Only a line that lands where it was can keep its record.
    const reuse = oldPaged && o >= 0 && oldPaged.pageAt(o) === linePage && oldPaged.rowOnPageAt(o) === onPage ? oldPaged.at(o) : undefined;
    const record =
      reuse && reuse.row === row && ((!moved && old!.source.at(o) === line) || showsSameLine(reuse, line))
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
    records.push(record);
    recordPages.push(linePage);
    recordRows.push(onPage);
  }
  const paged = oldPaged
    ? oldPaged.replace(walkFrom, oldStop, records, recordPages, recordRows, { elements: elementShift, rows: 0, pages: pageShift })
    : LineList.from(records, { stride, pages: recordPages, onPage: recordRows, chunkLines });
  // The old pages taken are settled no earlier than the last page walked, so the pages stay settled in order.
  const walkedPages = fresh.length;
  if (old) {
    while (oldPageStop < old.pages.length && stop < count) {
      const next = old.pages.at(oldPageStop);
      const settledBy = fresh[fresh.length - 1].settled;
      if (next.settled + lineShift >= settledBy) break;
      fresh.push({ line: next.line + lineShift, cut: next.cut + rowShift, origin: next.origin + rowShift, settled: settledBy, speech: next.speech < 0 ? -1 : next.speech + lineShift });
      oldPageStop++;
    }
  }
  const table = old ? old.pages.replace(firstPage, oldPageStop, fresh, lineShift, rowShift) : PageTable.empty(chunkLines).replace(0, 0, fresh);
  const before = old?.pagination.marks;
  const marks = furnished
    ? pageMarks(paged, table, stride, before, old ? { firstPage, walkedPages, oldPageStop: oldPageStop - (fresh.length - walkedPages), pageShift, lineShift } : undefined)
    : before && before.length === 0 ? before : [];
  const pageMove = oldPaged ? { before: oldPaged, from: walkFrom, to: stop, oldTo: oldStop, elements: elementShift, pages: pageShift } : undefined;
  return { ...state({ lines: paged, pageCount, rowsPerPage: perPage, pageGapRows: gap, marks }, table), moved: pageMove };
}

/**
 * The lines [from, to) outside which `lines` holds the records of `before`, when each of those
 * lines keeps its element, kind, row and first-line flag; none otherwise.
 */
function retextedLines(before: LineSource, lines: LineSource): LineRange | undefined {
  const count = lines.length;
  let from = 0;
  while (from < count && before.at(from) === lines.at(from)) from++;
  let to = count;
  while (to > from && before.at(to - 1) === lines.at(to - 1)) to--;
  for (let l = from; l < to; l++) {
    const was = before.at(l)!;
    const line = lines.at(l)!;
    if (line.element !== was.element || line.kind !== was.kind || line.row !== was.row || line.isFirstLine !== was.isFirstLine) {
      return undefined;
    }
  }
  return { from, to };
}

/**
 * The pagination after an edit that changed only the texts of the lines in `retexted`: every
 * page begins where it did, and only those lines' records are new.
 */
function retextPages(old: PaginationState, lines: LineSource, sections: ColumnRegionSource | undefined, retexted: LineRange): PaginationState {
  const before = old.pagination.lines;
  const records: LayoutLine[] = [];
  const pages: number[] = [];
  const onPage: number[] = [];
  for (let l = retexted.from; l < retexted.to; l++) {
    records.push({ ...lines.at(l)!, row: before.at(l)!.row });
    pages.push(before.pageAt(l));
    onPage.push(before.rowOnPageAt(l));
  }
  const paged = before.replace(retexted.from, retexted.to, records, pages, onPage);
  const { pagination } = old;
  const marks = retextedMarks(paged, pagination.marks, retexted);
  const moved = { before, from: retexted.from, to: retexted.to, oldTo: retexted.to, elements: 0, pages: 0 };
  return { ...old, source: lines, sections, pagination: { ...pagination, lines: paged, marks }, moved };
}

/** True for the one line of a page-break element ("===") outside the sections. */
function isPageBreakLine(line: LayoutLine, size: number): boolean {
  return size === 1 && line.kind === 'action' && line.text.charCodeAt(0) === 0x3d /* = */ && isPageBreakText(line.text);
}

/** True when a line of the range was a page break before or is one now: the pages must be walked again. */
function breaksIn(before: LineSource, lines: LineSource, range: LineRange): boolean {
  for (let l = range.from; l < range.to; l++) if (isPageBreakLine(before.at(l)!, 1) || isPageBreakLine(lines.at(l)!, 1)) return true;
  return false;
}

function sameSections(a: ColumnRegionSource | undefined, b: ColumnRegionSource | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  for (let s = 0; s < a.length; s++) {
    const x = a.at(s)!;
    const y = b.at(s)!;
    if (x.startIndex !== y.startIndex || x.sepIndex !== y.sepIndex || x.endIndex !== y.endIndex) return false;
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
  const q = old.pages.firstPageFrom(line);
  if (q >= old.pages.length) return -1;
  const start = old.pages.at(q);
  return start.line === line && start.cut === -Infinity && start.speech < 0 && start.origin === origin ? q : -1;
}

/** One past the last line of the element whose lines run on from line `l`, outside sections. */
function elementEnd(lines: LineSource, spans: SectionSpans, l: number): number {
  const element = lines.at(l)!.element;
  let end = l + 1;
  while (end < lines.length && !lines.at(end)!.isFirstLine && lines.at(end)!.element === element && spans.endAt(end) === 0) end++;
  return end;
}

/**
 * One past the last line of the speech whose cue begins at line `cue`: the
 * dialogue and parentheticals that follow the cue row by row.
 */
function speechBodyEnd(lines: LineSource, spans: SectionSpans, cue: number): number {
  let end = elementEnd(lines, spans, cue);
  while (end < lines.length && spans.endAt(end) === 0) {
    const line = lines.at(end)!;
    const previous = lines.at(end - 1)!;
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
function elementTextFrom(lines: LineSource, first: number): string {
  const head = lines.at(first)!;
  let text = head.text;
  for (let l = first + 1; l < lines.length && !lines.at(l)!.isFirstLine && lines.at(l)!.element === head.element; l++) {
    const previous = lines.at(l - 1)!;
    const line = lines.at(l)!;
    // A break at a space dropped that space; a word cut where the line was full dropped nothing.
    const cutWord = line.startOffset === previous.startOffset + codePointLength(previous.text);
    text += (cutWord ? '' : ' ') + line.text;
  }
  return text;
}

/** Which pages a walk began anew, and how the old pages after them moved. */
interface PagesWalked {
  /** The walk's pages are [firstPage, firstPage + walkedPages); the old pages from `oldPageStop` on follow them. */
  readonly firstPage: number;
  readonly walkedPages: number;
  readonly oldPageStop: number;
  readonly pageShift: number;
  readonly lineShift: number;
}

/**
 * "(MORE)" below the last line placed before each page that carries a speech
 * on, and its cue with " (CONT'D)" on that page's row 0, in pairs in page
 * order; `before` when the marks are the same. Told which pages a walk began
 * anew, the marks of the other pages are those of `before`, moved.
 */
function pageMarks(
  paged: LineSource,
  pages: PageTable,
  stride: number,
  before: readonly PageMark[] | undefined,
  walked: PagesWalked | undefined,
): readonly PageMark[] {
  const marks: PageMark[] = [];
  const pairFor = (q: number, cue: number) => {
    const last = paged.at(pages.at(q).line - 1)!;
    marks.push({ kind: 'more', row: last.row + 1, indent: moreIndent, text: moreMarkText, cueLine: cue });
    marks.push({ kind: 'continued', row: q * stride, indent: paged.at(cue)!.indent, text: elementTextFrom(paged, cue) + continuedMarkSuffix, cueLine: cue });
  };
  const old = walked && before ? before : undefined;
  // The pairs of `before` in page order: the page of each is that of its "continued" mark.
  const pageOfPair = (m: number) => pageOfRow(old![m + 1].row, stride);
  let m = 0;
  if (old) while (m < old.length && pageOfPair(m) < walked!.firstPage) marks.push(old[m++], old[m++]);
  const from = old ? Math.max(1, walked!.firstPage) : 1;
  const to = old ? walked!.firstPage + walked!.walkedPages : pages.length;
  for (let q = from; q < to; q++) {
    const cue = pages.at(q).speech;
    if (cue >= 0) pairFor(q, cue);
  }
  if (old) {
    const { oldPageStop, pageShift, lineShift } = walked!;
    while (m < old.length && pageOfPair(m) < oldPageStop) m += 2;
    for (; m < old.length; m += 2) {
      if (pageShift === 0 && lineShift === 0) {
        marks.push(old[m], old[m + 1]);
        continue;
      }
      const cue = old[m].cueLine + lineShift;
      // Pages after the walk that keep their numbers keep their rows: only the cue's line moved.
      if (pageShift === 0) {
        marks.push(movedMark(old[m], cue), movedMark(old[m + 1], cue));
        continue;
      }
      const q = pageOfPair(m) + pageShift;
      const last = paged.at(pages.at(q).line - 1)!;
      marks.push({ kind: 'more', row: last.row + 1, indent: moreIndent, text: moreMarkText, cueLine: cue });
      marks.push({ ...old[m + 1], row: q * stride, cueLine: cue });
    }
  }
  return before && sameMarks(before, marks) ? before : marks;
}

/** The mark with its cue's line moved. */
function movedMark({ kind, row, indent, text }: PageMark, cueLine: number): PageMark {
  return { kind, row, indent, text, cueLine };
}

/** The marks after an edit of the texts of the lines in `range`: a carried cue among them is read again. */
function retextedMarks(paged: LineSource, before: readonly PageMark[], range: LineRange): readonly PageMark[] {
  // Pairs are in the order of their cues, and a cue's lines end before the next cue's begin.
  let m = before.length;
  while (m >= 2 && before[m - 2].cueLine >= range.to) m -= 2;
  let marks: PageMark[] | undefined;
  for (m -= 2; m >= 0; m -= 2) {
    const cue = before[m].cueLine;
    if (elementEndIn(paged, cue) <= range.from) break;
    marks ??= before.slice();
    marks[m + 1] = { ...before[m + 1], indent: paged.at(cue)!.indent, text: elementTextFrom(paged, cue) + continuedMarkSuffix };
  }
  return marks && !sameMarks(before, marks) ? marks : before;
}

/** One past the last line of the element whose first line is `first`. */
function elementEndIn(lines: LineSource, first: number): number {
  const element = lines.at(first)!.element;
  let end = first + 1;
  while (end < lines.length && !lines.at(end)!.isFirstLine && lines.at(end)!.element === element) end++;
  return end;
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

/** The smallest row at or below `from` among the lines [first, end). */
function firstRowFrom(lines: LineSource, first: number, end: number, from: number): number {
  let top = Infinity;
  for (let l = first; l < end; l++) {
    const row = lines.at(l)!.row;
    if (row >= from) top = Math.min(top, row);
  }
  return top;
}

/** Where the column sections' lines lie in a line list: each section with lines is one span of them. */
export interface SectionSpans {
  /** For the first line of a span, one past its last line; 0 for every other line. */
  endAt(l: number): number;
  /** The first line of the span that holds line `l` past its first line, or `l`. */
  startBefore(l: number): number;
  /** One past the last line of the span that holds lines `l - 1` and `l`, or `l`. */
  endAfter(l: number): number;
}

/**
 * The spans of the given sections (in element order), each found when first asked for, so that
 * reading the spans near an edit costs what the edit reaches.
 */
function givenSpans(lines: LineSource, sections: ColumnRegionSource): SectionSpans {
  const found = new Map<number, readonly [number, number]>();
  // The section last found, with where it and the one after it start: the lines are mostly read in order.
  let near = -1;
  let nearRegion: ColumnRegion | undefined;
  let nearStart = Infinity;
  let nextStart = -Infinity;
  /** The last section that starts before the element, or -1. */
  const sectionBefore = (element: number): number => {
    if (nearStart < element && element <= nextStart) return near;
    near = firstSectionFrom(sections, element) - 1;
    nearRegion = near >= 0 ? sections.at(near) : undefined;
    nearStart = nearRegion ? nearRegion.startIndex : -Infinity;
    nextStart = near + 1 < sections.length ? sections.at(near + 1)!.startIndex : Infinity;
    return near;
  };
  /** The span [first, end) of the section that holds the line's element; none outside every section. */
  const spanOfLine = (l: number): readonly [number, number] | undefined => {
    const element = lines.at(l)!.element;
    const s = sectionBefore(element);
    if (s < 0 || element >= nearRegion!.endIndex) return undefined;
    let span = found.get(s);
    if (!span) {
      span = [firstLineAtOrAfter(lines, nearRegion!.startIndex + 1), firstLineAtOrAfter(lines, nearRegion!.endIndex)];
      found.set(s, span);
    }
    return span;
  };
  return {
    endAt(l) {
      const span = spanOfLine(l);
      return span && span[0] === l && span[1] > l ? span[1] : 0;
    },
    startBefore(l) {
      if (l >= lines.length) return l;
      const span = spanOfLine(l);
      return span && span[0] < l ? span[0] : l;
    },
    endAfter(l) {
      if (l <= 0) return l;
      const span = spanOfLine(l - 1);
      return span && span[1] > l ? span[1] : l;
    },
  };
}

/** The spans read from the lines themselves (`inferredSectionSpans`), found all at once. */
function inferredSpans(lines: LineSource): SectionSpans {
  const spanEnd = new Int32Array(lines.length);
  for (const [first, end] of inferredSectionSpans(lines)) spanEnd[first] = end;
  return spansOfEnds(spanEnd);
}

/** For the first line of each given section's lines, one past its last line; 0 for every other line. */
function sectionEnds(lines: LineSource, sections: ColumnRegionSource): Int32Array {
  const spanEnd = new Int32Array(lines.length);
  for (const section of sections) {
    const first = firstLineAtOrAfter(lines, section.startIndex + 1);
    const end = firstLineAtOrAfter(lines, section.endIndex);
    if (end > first) spanEnd[first] = end;
  }
  return spanEnd;
}

/** The spans of a table of span ends. */
function spansOfEnds(spanEnd: Int32Array): SectionSpans {
  // The span that begins nearest before line l.
  const before = (l: number): number => {
    for (let k = Math.min(l, spanEnd.length) - 1; k >= 0; k--) if (spanEnd[k] > 0) return k;
    return -1;
  };
  return {
    endAt: (l) => spanEnd[l] ?? 0,
    startBefore(l) {
      const k = before(l);
      return k >= 0 && spanEnd[k] > l ? k : l;
    },
    endAfter(l) {
      const k = before(l);
      return k >= 0 && spanEnd[k] > l ? spanEnd[k] : l;
    },
  };
}

/**
 * Line ranges of the sections with lines on both sides, read from the lines:
 * the right side's first line is not below the line before it; the left side
 * is the run before it from the same row on; the right side runs while the
 * element indexes follow on (the skipped end marker breaks the run).
 */
function inferredSectionSpans(lines: LineSource): [number, number][] {
  const spans: [number, number][] = [];
  const at = (l: number) => lines.at(l)!;
  for (let j = 1; j < lines.length; j++) {
    if (at(j).row > at(j - 1).row) continue;
    const top = at(j).row;
    let first = j - 1;
    while (first > 0 && at(first - 1).row >= top) first--;
    let end = j + 1;
    while (end < lines.length && at(end).element - at(end - 1).element <= 1) end++;
    spans.push([first, end]);
    j = end - 1;
  }
  return spans;
}
