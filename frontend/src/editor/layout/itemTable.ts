import { chunkHolding, chunksRewritten, chunkStart, endsReplaced, endsTotal, evenChunkEnds } from '../../model/sortedNumbers';

/**
 * What a layout keeps per element to redo itself after an edit (gridLayout.ts): for an element
 * that begins a top-level item, the row reached before it and the kind laid out last; and which
 * elements are column markers. A persistent list that an edit changes at the cost of what it
 * touched: the entries are held in chunks that carry how far their rows moved, so Enter, which
 * puts one more element before every later one and moves each of their rows, writes a new shift
 * into the short table of chunks instead of copying the entries.
 */

/** The entries of some elements, one per element, in element order. */
export interface ItemEntries {
  /** Row reached before the item the element begins; -1 when it begins none. */
  readonly rows: readonly number[];
  /** Kind laid out last before that item, as a code; 0 before the first. */
  readonly previous: readonly number[];
  /** 1 for a start marker, 2 for an end marker, 0 otherwise. */
  readonly stops: readonly number[];
}

/** Elements a chunk holds when the table does not say. */
const defaultChunkEntries = 256;

interface Chunk {
  readonly rows: Int32Array;
  readonly previous: Uint8Array;
  readonly stops: Uint8Array;
  /** How many of its elements are markers. */
  readonly stopCount: number;
}

/** A persistent table of item entries; every change answers a new table and leaves this one intact. */
export class ItemTable {
  private constructor(
    private readonly chunkEntries: number,
    private readonly chunks: readonly Chunk[],
    /** ends[k]: the number of entries in chunks 0 through k. */
    private readonly ends: readonly number[],
    /** Per chunk: how many rows its items moved since it was made. */
    private readonly rowShift: readonly number[],
  ) {}

  /** A table of the entries, in chunks of `chunkEntries` (at least 1). */
  static from(entries: ItemEntries, chunkEntries = defaultChunkEntries): ItemTable {
    return new ItemTable(Math.max(1, Math.floor(chunkEntries)), [], [], []).replace(0, 0, entries);
  }

  get length(): number {
    return endsTotal(this.ends);
  }

  /** The row reached before the item element i begins; -1 when it begins none (0 ≤ i < length). */
  row(i: number): number {
    const k = chunkHolding(this.ends, i);
    const row = this.chunks[k].rows[i - chunkStart(this.ends, k)];
    return row < 0 ? -1 : row + this.rowShift[k];
  }

  /** The code of the kind laid out last before the item element i begins. */
  previous(i: number): number {
    const k = chunkHolding(this.ends, i);
    return this.chunks[k].previous[i - chunkStart(this.ends, k)];
  }

  /** 1 when element i is a start marker, 2 an end marker, 0 otherwise. */
  stop(i: number): number {
    const k = chunkHolding(this.ends, i);
    return this.chunks[k].stops[i - chunkStart(this.ends, k)];
  }

  /** Whether the entries from element `from` on begin with these (typing that moved nothing rewrites none). */
  begins(from: number, entries: ItemEntries): boolean {
    const count = entries.rows.length;
    if (from + count > this.length) return false;
    for (let n = 0; n < count; n++) {
      if (this.row(from + n) !== entries.rows[n] || this.previous(from + n) !== entries.previous[n] || this.stop(from + n) !== entries.stops[n]) return false;
    }
    return true;
  }

  /** The last element before `i` that is a marker; -1 when none is. Chunks without markers are passed over. */
  lastStopBefore(i: number): number {
    const end = Math.min(i, this.length);
    if (end <= 0) return -1;
    for (let k = chunkHolding(this.ends, end - 1); k >= 0; k--) {
      const chunk = this.chunks[k];
      if (chunk.stopCount === 0) continue;
      const start = chunkStart(this.ends, k);
      for (let j = Math.min(end, this.ends[k]) - start - 1; j >= 0; j--) if (chunk.stops[j] !== 0) return start + j;
    }
    return -1;
  }

  /**
   * The table with the entries [from, to) replaced by `entries` and the rows of the items from
   * `to` on moved by `rows`.
   */
  replace(from: number, to: number, entries: ItemEntries, rows = 0): ItemTable {
    const length = this.length;
    if (!(from >= 0 && from <= to && to <= length)) throw new RangeError(`entries ${from} to ${to} outside a table of ${length}`);
    const count = entries.rows.length;
    if (entries.previous.length !== count || entries.stops.length !== count) throw new RangeError('an entry comes with its row, previous kind and stop');
    if (from === to && count === 0 && rows === 0) return this;
    const { first, last } = this.chunks.length > 0 ? chunksRewritten(this.ends, from, to, count, this.chunkEntries) : { first: 0, last: -1 };
    const head = last >= 0 ? from - chunkStart(this.ends, first) : 0;
    const size = head + count + (last >= 0 ? this.ends[last] - to : 0);
    // The rewritten chunks' entries, written straight into the tables the new chunks share.
    const buffer = new ArrayBuffer(size * 6);
    const rowsOut = new Int32Array(buffer, 0, size);
    const previousOut = new Uint8Array(buffer, size * 4, size);
    const stopsOut = new Uint8Array(buffer, size * 5, size);
    let n = 0;
    /** Adds the entries [a, b) of this table, their rows moved on by `moved`. */
    const take = (a: number, b: number, moved: number) => {
      for (let i = a; i < b; ) {
        const k = chunkHolding(this.ends, i);
        const chunk = this.chunks[k];
        const start = chunkStart(this.ends, k);
        const shift = this.rowShift[k] + moved;
        const end = Math.min(b, this.ends[k]);
        previousOut.set(chunk.previous.subarray(i - start, end - start), n);
        stopsOut.set(chunk.stops.subarray(i - start, end - start), n);
        for (; i < end; i++) {
          const row = chunk.rows[i - start];
          rowsOut[n++] = row < 0 ? -1 : row + shift;
        }
      }
    };
    if (last >= 0) take(chunkStart(this.ends, first), from, 0);
    for (let e = 0; e < count; e++, n++) {
      rowsOut[n] = entries.rows[e];
      previousOut[n] = entries.previous[e];
      stopsOut[n] = entries.stops[e];
    }
    if (last >= 0) take(to, this.ends[last], rows);
    const made: Chunk[] = [];
    let a = 0;
    for (const b of evenChunkEnds(size, this.chunkEntries)) {
      const stops = stopsOut.subarray(a, b);
      let stopCount = 0;
      for (let j = 0; j < stops.length; j++) if (stops[j] !== 0) stopCount++;
      made.push({ rows: rowsOut.subarray(a, b), previous: previousOut.subarray(a, b), stops, stopCount });
      a = b;
    }
    const chunks = this.chunks.slice(0, first).concat(made, this.chunks.slice(last + 1));
    const rowShift = this.rowShift.slice(0, first);
    for (let c = 0; c < made.length; c++) rowShift.push(0);
    for (let k = last + 1; k < this.chunks.length; k++) rowShift.push(this.rowShift[k] + rows);
    return new ItemTable(this.chunkEntries, chunks, endsReplaced(this.ends, first, last, made.map((chunk) => chunk.rows.length)), rowShift);
  }
}
