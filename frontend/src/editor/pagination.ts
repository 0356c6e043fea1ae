import type { ColumnRegion } from '../model/columns';
import { blankLinesBetween } from '../model/elements';
import { firstLineAtOrAfter, type LayoutLine } from './gridLayout';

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

/** A run of lines that pagination places together: one line, or a whole column section. */
interface Block {
  readonly first: number;
  readonly end: number;
  readonly top: number;
  readonly bottom: number;
  readonly section: boolean;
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
  const perPage = Math.max(1, rowsPerPage);
  const gap = Math.max(0, gapRows);
  if (lines.length === 0) return { lines: [], pageCount: 1, rowsPerPage: perPage, pageGapRows: gap };
  const blocks = blocksOf(lines, sections ? sectionSpans(lines, sections) : inferredSectionSpans(lines));
  const pageOf = new Float64Array(lines.length);
  const originOf = new Float64Array(lines.length);
  const place = (block: Block, from: number, to: number, page: number, origin: number) => {
    for (let l = block.first; l < block.end; l++) {
      const row = lines[l].row;
      if (row >= from && row < to) {
        pageOf[l] = page;
        originOf[l] = origin;
      }
    }
  };

  let page = 0;
  let pageFirst = 0; // the block the current page begins with
  let cut = -Infinity; // rows of that block above this went to earlier pages
  let origin = blocks[0].top; // the row that is row 0 of the current page
  let latest = -1; // latest block since pageFirst before which a page may begin
  let b = 0;
  while (b < blocks.length) {
    const block = blocks[b];
    if (b > pageFirst && isPageBreakAllowed(lines, block.first)) latest = b;
    const overflows = block.top - origin >= perPage || (block.section && block.bottom - origin >= perPage);
    if (!overflows) {
      place(block, b === pageFirst ? cut : -Infinity, Infinity, page, origin);
      b++;
      continue;
    }
    const startsOnPage = block.top - origin < perPage;
    const fitsOnAPage = block.bottom - block.top < perPage;
    if (latest > pageFirst) {
      // The walk goes on from the break: blocks after it are examined again for the new page.
      b = latest;
      cut = -Infinity;
    } else if (!startsOnPage || (fitsOnAPage && b !== pageFirst)) {
      cut = -Infinity;
    } else {
      // A section taller than the rest of the page: both sides break at the same row.
      const at = origin + perPage;
      place(block, b === pageFirst ? cut : -Infinity, at, page, origin);
      cut = at;
    }
    page++;
    pageFirst = b;
    latest = -1;
    origin = cut === -Infinity ? blocks[b].top : firstRowFrom(lines, blocks[b], cut);
  }

  const stride = perPage + gap;
  const paged = lines.map(
    (line, l): LayoutLine => ({
      element: line.element,
      kind: line.kind,
      startOffset: line.startOffset,
      text: line.text,
      isFirstLine: line.isFirstLine,
      row: pageOf[l] * stride + (line.row - originOf[l]),
      indent: line.indent,
    }),
  );
  return { lines: paged, pageCount: page + 1, rowsPerPage: perPage, pageGapRows: gap };
}

/** The smallest row at or below `from` among the block's lines. */
function firstRowFrom(lines: readonly LayoutLine[], block: Block, from: number): number {
  let top = Infinity;
  for (let l = block.first; l < block.end; l++) if (lines[l].row >= from) top = Math.min(top, lines[l].row);
  return top;
}

/** Line ranges [first, end) of the given sections that have lines. */
function sectionSpans(lines: readonly LayoutLine[], sections: readonly ColumnRegion[]): [number, number][] {
  const spans: [number, number][] = [];
  for (const region of sections) {
    const first = firstLineAtOrAfter(lines, region.startIndex + 1);
    const end = firstLineAtOrAfter(lines, region.endIndex);
    if (end > first) spans.push([first, end]);
  }
  return spans;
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

function blocksOf(lines: readonly LayoutLine[], spans: readonly [number, number][]): Block[] {
  const blocks: Block[] = [];
  let s = 0;
  for (let l = 0; l < lines.length; ) {
    if (s < spans.length && spans[s][0] === l) {
      const [first, end] = spans[s++];
      let top = Infinity;
      let bottom = -Infinity;
      for (let k = first; k < end; k++) {
        top = Math.min(top, lines[k].row);
        bottom = Math.max(bottom, lines[k].row);
      }
      blocks.push({ first, end, top, bottom, section: true });
      l = end;
    } else {
      const row = lines[l].row;
      blocks.push({ first: l, end: l + 1, top: row, bottom: row, section: false });
      l++;
    }
  }
  return blocks;
}
