import type { LayoutLine } from './gridLayout';
import { chunkHolding, firstPassingIndex } from '../../model/sortedNumbers';

/**
 * The laid-out lines of a script as a persistent list that an edit changes
 * at the cost of what it touched, not of the script's length. The lines are
 * held in chunks; every chunk carries how far its lines have moved (in
 * elements, rows and pages) since the chunk was made, so an edit that moves
 * every later line (Enter, a word that starts a new row) writes a new shift
 * into the short table of chunks instead of rewriting the lines. A moved
 * line is made when it is read, once per chunk and shift; an unmoved line is
 * read as the record it was made as.
 */

/** Laid-out lines read by index: an array of them or a `LineList`. */
export interface LineSource extends Iterable<LayoutLine> {
  readonly length: number;
  /** The line at the index, for 0 ≤ index < length (an array counts a negative index from its end). */
  at(index: number): LayoutLine | undefined;
}

/** How far the lines from some index on move: by so many elements, rows and pages. */
export interface LineShift {
  readonly elements: number;
  readonly rows: number;
  readonly pages: number;
}

const noShift: LineShift = { elements: 0, rows: 0, pages: 0 };

/** Lines a chunk holds when the list does not say. */
export const defaultChunkLines = 128;

interface Chunk {
  readonly lines: readonly LayoutLine[];
  /** On a paged list, each line's page and row on that page, as the line was made. */
  readonly pages: readonly number[] | undefined;
  readonly onPage: readonly number[] | undefined;
  /** The smallest and largest row of its lines as made, found when first asked for. */
  rows: { readonly top: number; readonly bottom: number } | undefined;
  /** The lines read under the shift last asked for. */
  shown: (LayoutLine | undefined)[] | undefined;
  shownElements: number;
  shownRows: number;
  shownPages: number;
}

function chunkOf(lines: readonly LayoutLine[], pages: readonly number[] | undefined, onPage: readonly number[] | undefined): Chunk {
  return { lines, pages, onPage, rows: undefined, shown: undefined, shownElements: 0, shownRows: 0, shownPages: 0 };
}

function rowsOf(chunk: Chunk): { readonly top: number; readonly bottom: number } {
  if (!chunk.rows) {
    let top = Infinity;
    let bottom = -Infinity;
    for (const line of chunk.lines) {
      if (line.row < top) top = line.row;
      if (line.row > bottom) bottom = line.row;
    }
    chunk.rows = { top, bottom };
  }
  return chunk.rows;
}

/** The lines of a chunk after an edit that keep their records in a chunk of their own, with its shift. */
interface KeptLines {
  readonly chunk: Chunk;
  readonly elements: number;
  readonly rows: number;
  readonly pages: number;
}

/** A persistent list of laid-out lines; every change answers a new list and leaves this one intact. */
export class LineList implements LineSource {
  /** The chunk last read: reading on in order finds the next line without a search. */
  private lastChunk = 0;

  private constructor(
    /** Rows between the starts of two pages; 0 for lines whose rows run on without pages. */
    readonly stride: number,
    private readonly chunkLines: number,
    private readonly chunks: readonly Chunk[],
    /** ends[k]: the number of lines in chunks 0 through k. */
    private readonly ends: readonly number[],
    /** Per chunk: how far its lines moved since it was made. */
    private readonly elementShift: readonly number[],
    private readonly rowShift: readonly number[],
    private readonly pageShift: readonly number[],
  ) {}

  /**
   * A list of the lines. Lines on pages (`stride` > 0) come with each line's page and row on
   * that page, `row` being page × stride + row on the page.
   */
  static from(
    lines: readonly LayoutLine[],
    options: { readonly stride?: number; readonly pages?: readonly number[]; readonly onPage?: readonly number[]; readonly chunkLines?: number } = {},
  ): LineList {
    const size = Math.max(1, Math.floor(options.chunkLines ?? defaultChunkLines));
    const stride = options.stride ?? 0;
    const empty = new LineList(stride, size, [], [], [], [], []);
    return lines.length === 0 ? empty : empty.replace(0, 0, lines, options.pages, options.onPage);
  }

  /** A new, empty list like this one (its stride and chunk size). */
  emptied(): LineList {
    return new LineList(this.stride, this.chunkLines, [], [], [], [], []);
  }

  /** The number of lines. */
  get length(): number {
    return this.ends.length === 0 ? 0 : this.ends[this.ends.length - 1];
  }

  private chunkIndexOf(i: number): number {
    const k = this.lastChunk;
    if (k < this.ends.length && i < this.ends[k] && i >= (k === 0 ? 0 : this.ends[k - 1])) return k;
    if (k + 1 < this.ends.length && i >= this.ends[k] && i < this.ends[k + 1]) return (this.lastChunk = k + 1);
    return (this.lastChunk = chunkHolding(this.ends, i));
  }

  private chunkStart(k: number): number {
    return k === 0 ? 0 : this.ends[k - 1];
  }

  /** The line at index i (0 ≤ i < length); none for any other index. */
  at(i: number): LayoutLine | undefined {
    if (!(i >= 0 && i < this.length) || !Number.isInteger(i)) return undefined;
    const k = this.chunkIndexOf(i);
    return this.lineOf(k, i - this.chunkStart(k));
  }

  private lineOf(k: number, j: number): LayoutLine {
    const chunk = this.chunks[k];
    const elements = this.elementShift[k];
    const rows = this.rowShift[k];
    const pages = this.pageShift[k];
    if (elements === 0 && rows === 0 && pages === 0) return chunk.lines[j];
    if (!chunk.shown || chunk.shownElements !== elements || chunk.shownRows !== rows || chunk.shownPages !== pages) {
      chunk.shown = new Array<LayoutLine | undefined>(chunk.lines.length);
      chunk.shownElements = elements;
      chunk.shownRows = rows;
      chunk.shownPages = pages;
    }
    let line = chunk.shown[j];
    if (!line) {
      const made = chunk.lines[j];
      const row = pages === 0 ? made.row + rows : (chunk.pages![j] + pages) * this.stride + chunk.onPage![j];
      // Every field written out, in the order the layout writes them, so that all lines share one shape.
      const { kind, startOffset, text, isFirstLine, indent } = made;
      line = { element: made.element + elements, kind, startOffset, text, isFirstLine, row, indent };
      chunk.shown[j] = line;
    }
    return line;
  }

  /** On a paged list, the page of the line at index i. */
  pageAt(i: number): number {
    const k = this.chunkIndexOf(i);
    return this.chunks[k].pages![i - this.chunkStart(k)] + this.pageShift[k];
  }

  /** On a paged list, the row on its page of the line at index i. */
  rowOnPageAt(i: number): number {
    const k = this.chunkIndexOf(i);
    return this.chunks[k].onPage![i - this.chunkStart(k)];
  }

  /** Index of the first line whose element index is at least `element` (the lines are in element order). */
  firstLineAtOrAfter(element: number): number {
    let lo = 0;
    let hi = this.chunks.length;
    // The first chunk whose last line's element is at least `element`.
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      const lines = this.chunks[mid].lines;
      if (lines[lines.length - 1].element + this.elementShift[mid] < element) lo = mid + 1;
      else hi = mid;
    }
    if (lo === this.chunks.length) return this.length;
    const lines = this.chunks[lo].lines;
    const target = element - this.elementShift[lo];
    let a = 0;
    let b = lines.length;
    while (a < b) {
      const mid = (a + b) >> 1;
      if (lines[mid].element < target) a = mid + 1;
      else b = mid;
    }
    return this.chunkStart(lo) + a;
  }

  /**
   * The list with the lines [from, to) replaced by `lines` (as they are to read: their elements
   * and rows those of the new list) and every line from `to` on moved by `shift`. On a paged
   * list `pages` and `onPage` give each new line's page and row on that page.
   */
  replace(
    from: number,
    to: number,
    lines: readonly LayoutLine[],
    pages?: readonly number[],
    onPage?: readonly number[],
    shift: LineShift = noShift,
  ): LineList {
    const length = this.length;
    if (!(from >= 0 && from <= to && to <= length)) throw new RangeError(`lines ${from} to ${to} outside a list of ${length}`);
    const paged = this.stride > 0;
    if (paged && (!pages || !onPage || pages.length !== lines.length || onPage.length !== lines.length)) {
      throw new RangeError('lines on pages come with their pages and rows on them');
    }
    const moves = shift.elements !== 0 || shift.rows !== 0 || shift.pages !== 0;
    if (from === to && lines.length === 0 && !moves) return this;
    if (!moves && lines.length > 0 && lines.length === to - from) {
      const retexted = this.retexted(from, lines, pages, onPage);
      if (retexted) return retexted;
    }
    if (this.chunks.length === 0) {
      return this.rebuilt(0, -1, lines.slice(), paged ? pages!.slice() : undefined, paged ? onPage!.slice() : undefined, shift);
    }
    // The chunks that hold the replaced lines, or the place the lines go in.
    let first = this.chunkIndexOf(Math.min(from, length - 1));
    let last = to > from ? this.chunkIndexOf(to - 1) : first;
    // With nothing replaced at a chunk's start, the lines go at the end of the chunk before.
    if (to === from && from === this.chunkStart(first) && first > 0) last = first = first - 1;
    const region: LayoutLine[] = [];
    const regionPages: number[] | undefined = paged ? [] : undefined;
    const regionOnPage: number[] | undefined = paged ? [] : undefined;
    const take = (k: number, j0: number, j1: number, moved: LineShift) => {
      for (let j = j0; j < j1; j++) {
        region.push(moved === noShift ? this.lineOf(k, j) : this.movedLineOf(k, j, moved));
        if (paged) {
          regionPages!.push(this.chunks[k].pages![j] + this.pageShift[k] + moved.pages);
          regionOnPage!.push(this.chunks[k].onPage![j]);
        }
      }
    };
    take(first, 0, from - this.chunkStart(first), noShift);
    for (let n = 0; n < lines.length; n++) {
      region.push(lines[n]);
      if (paged) {
        regionPages!.push(pages![n]);
        regionOnPage!.push(onPage![n]);
      }
    }
    const lastStart = this.chunkStart(last);
    const rest = Math.max(0, to - lastStart);
    // Lines that move after the edit and fill half a chunk stay the records they were, in a chunk
    // of their own under the shift, rather than being made anew.
    let kept: KeptLines | undefined;
    const chunk = this.chunks[last];
    if (moves && chunk.lines.length - rest >= this.chunkLines / 2) {
      kept = {
        chunk: chunkOf(chunk.lines.slice(rest), chunk.pages?.slice(rest), chunk.onPage?.slice(rest)),
        elements: this.elementShift[last] + shift.elements,
        rows: this.rowShift[last] + shift.rows,
        pages: this.pageShift[last] + shift.pages,
      };
    } else take(last, rest, chunk.lines.length, shift);
    if (kept && region.length < this.chunkLines / 2 && first > 0) {
      first--;
      const before = region.length;
      take(first, 0, this.chunks[first].lines.length, noShift);
      // Those lines come first.
      region.unshift(...region.splice(before));
      if (paged) {
        regionPages!.unshift(...regionPages!.splice(before));
        regionOnPage!.unshift(...regionOnPage!.splice(before));
      }
    } else if (kept) {
      // The region stands as it is.
    } else if (region.length < this.chunkLines / 2 && last + 1 < this.chunks.length) {
      last++;
      take(last, 0, this.chunks[last].lines.length, shift);
    } else if (region.length < this.chunkLines / 2 && first > 0) {
      first--;
      const before = region.length;
      take(first, 0, this.chunks[first].lines.length, noShift);
      // Those lines come first.
      const moved = region.splice(before);
      region.unshift(...moved);
      if (paged) {
        regionPages!.unshift(...regionPages!.splice(before));
        regionOnPage!.unshift(...regionOnPage!.splice(before));
      }
    }
    return this.rebuilt(first, last, region, regionPages, regionOnPage, shift, kept);
  }

  /**
   * Typing within lines: as many new lines as old ones, all in one chunk that has not moved since
   * it was made. That chunk is copied with the new lines in their places, and the other chunks
   * and the tables of shifts and ends are shared. None when the lines are not so placed.
   */
  private retexted(from: number, lines: readonly LayoutLine[], pages?: readonly number[], onPage?: readonly number[]): LineList | undefined {
    const k = this.chunkIndexOf(from);
    if (this.chunkIndexOf(from + lines.length - 1) !== k || this.elementShift[k] !== 0 || this.rowShift[k] !== 0 || this.pageShift[k] !== 0) return undefined;
    const chunk = this.chunks[k];
    const at = from - this.chunkStart(k);
    const own = chunk.lines.slice();
    const ownPages = chunk.pages?.slice();
    const ownOnPage = chunk.onPage?.slice();
    for (let n = 0; n < lines.length; n++) {
      own[at + n] = lines[n];
      if (ownPages && ownOnPage) {
        ownPages[at + n] = pages![n];
        ownOnPage[at + n] = onPage![n];
      }
    }
    const chunks = this.chunks.slice();
    chunks[k] = chunkOf(own, ownPages, ownOnPage);
    return new LineList(this.stride, this.chunkLines, chunks, this.ends, this.elementShift, this.rowShift, this.pageShift);
  }

  /** A line of chunk k moved on by `moved` beyond the chunk's own shift. */
  private movedLineOf(k: number, j: number, moved: LineShift): LayoutLine {
    const line = this.lineOf(k, j);
    if (moved.elements === 0 && moved.rows === 0 && moved.pages === 0) return line;
    const row = moved.pages === 0 ? line.row + moved.rows : (this.pageAtChunk(k, j) + moved.pages) * this.stride + this.chunks[k].onPage![j];
    const { kind, startOffset, text, isFirstLine, indent } = line;
    return { element: line.element + moved.elements, kind, startOffset, text, isFirstLine, row, indent };
  }

  private pageAtChunk(k: number, j: number): number {
    return this.chunks[k].pages![j] + this.pageShift[k];
  }

  /** This list with chunks [first, last] replaced by the region's lines and the chunks after moved by `shift`. */
  private rebuilt(
    first: number,
    last: number,
    region: readonly LayoutLine[],
    pages: readonly number[] | undefined,
    onPage: readonly number[] | undefined,
    shift: LineShift,
    kept?: KeptLines,
  ): LineList {
    const made: Chunk[] = [];
    const count = Math.ceil(region.length / this.chunkLines);
    // A region of one chunk is that chunk's lines as they are.
    if (count === 1) made.push(chunkOf(region, pages, onPage));
    else {
      for (let c = 0; c < count; c++) {
        const a = Math.floor((c * region.length) / count);
        const b = Math.floor(((c + 1) * region.length) / count);
        made.push(chunkOf(region.slice(a, b), pages?.slice(a, b), onPage?.slice(a, b)));
      }
    }
    // Chunks rewritten as many as they were, none of them moved, nothing after them moving (typing
    // in a line): the tables of shifts and ends stay as they are.
    if (!kept && made.length === last - first + 1 && shift.elements === 0 && shift.rows === 0 && shift.pages === 0) {
      let same = true;
      for (let c = 0; c < made.length && same; c++) {
        const k = first + c;
        same = this.elementShift[k] === 0 && this.rowShift[k] === 0 && this.pageShift[k] === 0 && made[c].lines.length === this.chunks[k].lines.length;
      }
      if (same) {
        const chunks = this.chunks.slice();
        for (let c = 0; c < made.length; c++) chunks[first + c] = made[c];
        return new LineList(this.stride, this.chunkLines, chunks, this.ends, this.elementShift, this.rowShift, this.pageShift);
      }
    }
    if (kept) made.push(kept.chunk);
    const chunks = this.chunks.slice(0, first).concat(made, this.chunks.slice(last + 1));
    const elementShift = this.elementShift.slice(0, first);
    const rowShift = this.rowShift.slice(0, first);
    const pageShift = this.pageShift.slice(0, first);
    const ends = this.ends.slice(0, first);
    let total = first === 0 ? 0 : this.ends[first - 1];
    for (let c = 0; c < made.length; c++) {
      const own = kept && c === made.length - 1;
      elementShift.push(own ? kept.elements : 0);
      rowShift.push(own ? kept.rows : 0);
      pageShift.push(own ? kept.pages : 0);
      ends.push((total += made[c].lines.length));
    }
    // The chunks after: their shifts grow by the edit's and their ends by the lines it added.
    const added = last >= 0 ? total - this.ends[last] : total;
    for (let k = last + 1; k < this.chunks.length; k++) {
      elementShift.push(this.elementShift[k] + shift.elements);
      rowShift.push(this.rowShift[k] + shift.rows);
      pageShift.push(this.pageShift[k] + shift.pages);
      ends.push(this.ends[k] + added);
    }
    return new LineList(this.stride, this.chunkLines, chunks, ends, elementShift, rowShift, pageShift);
  }

  /**
   * The indexes, ascending, of the lines whose rows lie from `first` to `last`, both included;
   * chunks whose rows lie wholly outside are passed over.
   */
  linesInRows(first: number, last: number): number[] {
    const found: number[] = [];
    for (let k = 0; k < this.chunks.length; k++) {
      const chunk = this.chunks[k];
      // Rows moved by pages are found again in floating point: a row's allowance either way.
      const moved = this.rowShift[k] + this.pageShift[k] * this.stride;
      const { top, bottom } = rowsOf(chunk);
      if (bottom + moved < first - 1 || top + moved > last + 1) continue;
      const start = this.chunkStart(k);
      for (let j = 0; j < chunk.lines.length; j++) {
        const row = this.lineOf(k, j).row;
        if (row >= first && row <= last) found.push(start + j);
      }
    }
    return found;
  }

  /** A new array of the lines from `from` up to, not including, `to`. */
  slice(from = 0, to = this.length): LayoutLine[] {
    const out: LayoutLine[] = [];
    const end = Math.min(to, this.length);
    for (let i = Math.max(0, from); i < end; i++) out.push(this.at(i)!);
    return out;
  }

  /** A new array of every line, in order. */
  toArray(): LayoutLine[] {
    return this.slice();
  }

  *[Symbol.iterator](): Iterator<LayoutLine> {
    for (let k = 0; k < this.chunks.length; k++) {
      for (let j = 0; j < this.chunks[k].lines.length; j++) yield this.lineOf(k, j);
    }
  }
}

/** Index of the first line whose element index is at least `element` (lines are in element order). */
export function firstLineAtOrAfter(lines: LineSource, element: number): number {
  if (lines instanceof LineList) return lines.firstLineAtOrAfter(element);
  return firstPassingIndex(lines.length, (l) => lines.at(l)!.element >= element);
}

/** The lines of a source as an array: the array itself when it is one. */
export function linesOf(lines: LineSource): readonly LayoutLine[] {
  return Array.isArray(lines) ? lines : (lines as LineList).toArray();
}
