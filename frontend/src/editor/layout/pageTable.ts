/**
 * How every page of a pagination began, as a persistent list that an edit
 * changes at the cost of the pages it re-broke: the pages are held in
 * chunks that carry how far their lines and rows moved, so the pages after
 * an edit that moved every later line (Enter) are the old ones under a new
 * shift, not copies.
 */

import { firstAbove } from '../../model/sortedNumbers';

/** How one page began. */
export interface PageStart {
  /** The first line of the block the page begins with. */
  readonly line: number;
  /** The row of that block the page begins at; -Infinity: all of it. */
  readonly cut: number;
  /** The layout row that is the page's row 0. */
  readonly origin: number;
  /** One past the last line read before the page's beginning was settled. */
  readonly settled: number;
  /** The first line of the cue of the speech the page carries on, or -1. */
  readonly speech: number;
}

/** Pages a chunk holds when the table does not say. */
const defaultPagesPerChunk = 64;

interface Chunk {
  readonly pages: readonly PageStart[];
}

/** A persistent list of page starts; every change answers a new list and leaves this one intact. */
export class PageTable {
  private constructor(
    private readonly pagesPerChunk: number,
    private readonly chunks: readonly Chunk[],
    /** ends[k]: the number of pages in chunks 0 through k. */
    private readonly ends: readonly number[],
    private readonly lineShift: readonly number[],
    private readonly rowShift: readonly number[],
  ) {}

  /** A table without pages whose chunks hold `pagesPerChunk` pages. */
  static empty(pagesPerChunk = defaultPagesPerChunk): PageTable {
    return new PageTable(Math.max(1, Math.floor(pagesPerChunk)), [], [], [], []);
  }

  get length(): number {
    return this.ends.length === 0 ? 0 : this.ends[this.ends.length - 1];
  }

  private chunkIndexOf(q: number): number {
    return firstAbove(this.ends, q, this.ends.length - 1);
  }

  /** Page q's start (0 ≤ q < length). */
  at(q: number): PageStart {
    const k = this.chunkIndexOf(q);
    return this.shifted(k, this.chunks[k].pages[q - (k === 0 ? 0 : this.ends[k - 1])]);
  }

  private shifted(k: number, page: PageStart): PageStart {
    const lines = this.lineShift[k];
    const rows = this.rowShift[k];
    if (lines === 0 && rows === 0) return page;
    return {
      line: page.line + lines,
      cut: page.cut + rows,
      origin: page.origin + rows,
      settled: page.settled + lines,
      speech: page.speech < 0 ? -1 : page.speech + lines,
    };
  }

  /** The last page whose beginning was settled by lines before `line` alone (page 0 when none is); pages are settled in order. */
  lastSettledBefore(line: number): number {
    // The last chunk whose first page was settled by then.
    let lo = 0;
    let hi = this.chunks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.chunks[mid].pages[0].settled + this.lineShift[mid] <= line) lo = mid + 1;
      else hi = mid;
    }
    const k = Math.max(0, lo - 1);
    if (this.chunks.length === 0) return 0;
    const pages = this.chunks[k].pages;
    const target = line - this.lineShift[k];
    let a = 0;
    let b = pages.length - 1;
    while (a < b) {
      const mid = (a + b + 1) >> 1;
      if (pages[mid].settled <= target) a = mid;
      else b = mid - 1;
    }
    return (k === 0 ? 0 : this.ends[k - 1]) + a;
  }

  /** The first page that begins at or after `line`; `length` when none does. */
  firstPageFrom(line: number): number {
    let lo = 0;
    let hi = this.chunks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      const pages = this.chunks[mid].pages;
      if (pages[pages.length - 1].line + this.lineShift[mid] < line) lo = mid + 1;
      else hi = mid;
    }
    if (lo === this.chunks.length) return this.length;
    const pages = this.chunks[lo].pages;
    const target = line - this.lineShift[lo];
    let a = 0;
    let b = pages.length;
    while (a < b) {
      const mid = (a + b) >> 1;
      if (pages[mid].line < target) a = mid + 1;
      else b = mid;
    }
    return (lo === 0 ? 0 : this.ends[lo - 1]) + a;
  }

  /**
   * The table with the pages [from, to) replaced by `pages` and those from `to` on moved by
   * `lines` lines and `rows` rows.
   */
  replace(from: number, to: number, pages: readonly PageStart[], lines = 0, rows = 0): PageTable {
    const length = this.length;
    if (!(from >= 0 && from <= to && to <= length)) throw new RangeError(`pages ${from} to ${to} outside a table of ${length}`);
    if (this.chunks.length === 0) {
      const chunks = chunksOf(pages, this.pagesPerChunk);
      return new PageTable(this.pagesPerChunk, chunks, endsOf(chunks), chunks.map(() => 0), chunks.map(() => 0));
    }
    let first = this.chunkIndexOf(Math.min(from, length - 1));
    let last = to > from ? this.chunkIndexOf(to - 1) : first;
    const region: PageStart[] = [];
    const start = (k: number) => (k === 0 ? 0 : this.ends[k - 1]);
    for (let j = 0; j < from - start(first); j++) region.push(this.shifted(first, this.chunks[first].pages[j]));
    for (const page of pages) region.push(page);
    const moved = (k: number, j: number): PageStart => {
      const page = this.shifted(k, this.chunks[k].pages[j]);
      return lines === 0 && rows === 0
        ? page
        : { line: page.line + lines, cut: page.cut + rows, origin: page.origin + rows, settled: page.settled + lines, speech: page.speech < 0 ? -1 : page.speech + lines };
    };
    for (let j = Math.max(0, to - start(last)); j < this.chunks[last].pages.length; j++) region.push(moved(last, j));
    if (region.length < this.pagesPerChunk / 2) {
      if (last + 1 < this.chunks.length) {
        last++;
        for (let j = 0; j < this.chunks[last].pages.length; j++) region.push(moved(last, j));
      } else if (first > 0) {
        first--;
        const before = this.chunks[first].pages.map((page) => this.shifted(first, page));
        region.unshift(...before);
      }
    }
    const made = chunksOf(region, this.pagesPerChunk);
    const chunks = this.chunks.slice(0, first).concat(made, this.chunks.slice(last + 1));
    const lineShift = this.lineShift.slice(0, first);
    const rowShift = this.rowShift.slice(0, first);
    for (let c = 0; c < made.length; c++) {
      lineShift.push(0);
      rowShift.push(0);
    }
    for (let k = last + 1; k < this.chunks.length; k++) {
      lineShift.push(this.lineShift[k] + lines);
      rowShift.push(this.rowShift[k] + rows);
    }
    return new PageTable(this.pagesPerChunk, chunks, endsOf(chunks), lineShift, rowShift);
  }
}

function chunksOf(pages: readonly PageStart[], pagesPerChunk: number): Chunk[] {
  const count = Math.ceil(pages.length / pagesPerChunk);
  const chunks: Chunk[] = [];
  for (let c = 0; c < count; c++) {
    chunks.push({ pages: pages.slice(Math.floor((c * pages.length) / count), Math.floor(((c + 1) * pages.length) / count)) });
  }
  return chunks;
}

function endsOf(chunks: readonly Chunk[]): number[] {
  const ends = new Array<number>(chunks.length);
  let total = 0;
  for (let k = 0; k < chunks.length; k++) ends[k] = total += chunks[k].pages.length;
  return ends;
}
