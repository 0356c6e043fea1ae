import { chunkHolding, chunksRewritten, chunkStart, endsReplaced, endsTotal, evenChunkEnds, firstPassingIndex } from './sortedNumbers';

/**
 * A persistent list whose items hold indexes into another list (element
 * indexes, line indexes), so that an edit that adds or takes away items of
 * that list moves every later one: the items are held in chunks that carry
 * how far their indexes moved, and an edit writes a new shift into the
 * short table of chunks instead of rewriting the items after it. A moved
 * item is made when it is read, once per chunk and shift.
 */

/** How far items move: one number per index they hold (elements, lines, …), added up. */
export type Shift = readonly number[];

/** How the items of a list move. */
export interface ShiftRule<T> {
  /** The numbers a shift holds. */
  readonly size: number;
  /** The item moved by a shift that is not all zeros. */
  move(item: T, shift: Shift): T;
}

/** Items a chunk holds when the list does not say. */
const defaultChunkItems = 16;

interface Chunk<T> {
  readonly items: readonly T[];
  /** The items read under the shift last asked for. */
  shown: (T | undefined)[] | undefined;
  shownShift: Shift | undefined;
}

function isZero(shift: Shift): boolean {
  for (let i = 0; i < shift.length; i++) if (shift[i] !== 0) return false;
  return true;
}

function sameShift(a: Shift, b: Shift): boolean {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function added(a: Shift, b: Shift): Shift {
  return isZero(b) ? a : a.map((n, i) => n + b[i]);
}

/** A persistent list of items that move by shifts; every change answers a new list and leaves this one intact. */
export class ShiftedList<T> implements Iterable<T> {
  private constructor(
    private readonly rule: ShiftRule<T>,
    private readonly chunkItems: number,
    private readonly chunks: readonly Chunk<T>[],
    /** ends[k]: the number of items in chunks 0 through k. */
    private readonly ends: readonly number[],
    /** Per chunk: how far its items moved since it was made. */
    private readonly shifts: readonly Shift[],
  ) {}

  /** A list of the items, in chunks of `chunkItems` (at least 1). */
  static from<T>(items: readonly T[], rule: ShiftRule<T>, chunkItems = defaultChunkItems): ShiftedList<T> {
    return new ShiftedList(rule, Math.max(1, Math.floor(chunkItems)), [], [], []).replace(0, 0, items);
  }

  get length(): number {
    return endsTotal(this.ends);
  }

  /** Item i (0 ≤ i < length); none for any other index. */
  at(i: number): T | undefined {
    if (!(i >= 0 && i < this.length) || !Number.isInteger(i)) return undefined;
    const k = chunkHolding(this.ends, i);
    return this.itemOf(k, i - chunkStart(this.ends, k));
  }

  private itemOf(k: number, j: number): T {
    const chunk = this.chunks[k];
    const shift = this.shifts[k];
    if (isZero(shift)) return chunk.items[j];
    if (!chunk.shown || !sameShift(chunk.shownShift!, shift)) {
      chunk.shown = new Array<T | undefined>(chunk.items.length);
      chunk.shownShift = shift;
    }
    return (chunk.shown[j] ??= this.rule.move(chunk.items[j], shift));
  }

  /**
   * The index of the first item that passes the test, for a test that the items fail up to some
   * index and pass from there on; `length` when none passes. Reads a few items of a few chunks.
   */
  firstPassing(test: (item: T) => boolean): number {
    const k = firstPassingIndex(this.chunks.length, (c) => test(this.itemOf(c, this.chunks[c].items.length - 1)));
    if (k === this.chunks.length) return this.length;
    return chunkStart(this.ends, k) + firstPassingIndex(this.chunks[k].items.length, (j) => test(this.itemOf(k, j)));
  }

  /** The list with the items [from, to) replaced by `items` and those from `to` on moved by `shift` (none: they stay). */
  replace(from: number, to: number, items: readonly T[], shift: Shift = new Array<number>(this.rule.size).fill(0)): ShiftedList<T> {
    const length = this.length;
    if (!(from >= 0 && from <= to && to <= length)) throw new RangeError(`items ${from} to ${to} outside a list of ${length}`);
    if (shift.length !== this.rule.size) throw new RangeError(`a shift of ${shift.length} numbers for items that move by ${this.rule.size}`);
    const moves = !isZero(shift);
    if (from === to && items.length === 0) {
      if (!moves || from === length) return this;
      // Only a shift from a chunk's first item on: the chunks stay as they are.
      const k = chunkHolding(this.ends, from);
      if (from === chunkStart(this.ends, k)) {
        return new ShiftedList(this.rule, this.chunkItems, this.chunks, this.ends, this.shifts.map((s, c) => (c >= k ? added(s, shift) : s)));
      }
    }
    // Items rewritten one for one inside an unmoved chunk, nothing after them moving (typing in a
    // section): that chunk alone is new.
    if (!moves && items.length === to - from && to > from) {
      const k = chunkHolding(this.ends, from);
      const start = chunkStart(this.ends, k);
      if (to <= this.ends[k] && isZero(this.shifts[k])) {
        const rewritten = this.chunks[k].items.slice();
        for (let n = 0; n < items.length; n++) rewritten[from - start + n] = items[n];
        const chunks = this.chunks.slice();
        chunks[k] = { items: rewritten, shown: undefined, shownShift: undefined };
        return new ShiftedList(this.rule, this.chunkItems, chunks, this.ends, this.shifts);
      }
    }
    const region: T[] = [];
    const take = (a: number, b: number, moved: boolean) => {
      for (let i = a; i < b; i++) {
        const k = chunkHolding(this.ends, i);
        const item = this.itemOf(k, i - chunkStart(this.ends, k));
        region.push(moved ? this.rule.move(item, shift) : item);
      }
    };
    // The chunks [first, last] that hold the replaced items, or the place the items go in.
    const { first, last } = this.chunks.length > 0 ? chunksRewritten(this.ends, from, to, items.length, this.chunkItems) : { first: 0, last: -1 };
    if (last >= 0) take(chunkStart(this.ends, first), from, false);
    for (const item of items) region.push(item);
    if (last >= 0) take(to, this.ends[last], moves);
    const made: Chunk<T>[] = [];
    let a = 0;
    for (const b of evenChunkEnds(region.length, this.chunkItems)) {
      made.push({ items: region.slice(a, b), shown: undefined, shownShift: undefined });
      a = b;
    }
    const zero = new Array<number>(this.rule.size).fill(0);
    const chunks = this.chunks.slice(0, first).concat(made, this.chunks.slice(last + 1));
    const shifts = this.shifts.slice(0, first);
    for (let c = 0; c < made.length; c++) shifts.push(zero);
    for (let k = last + 1; k < this.chunks.length; k++) shifts.push(added(this.shifts[k], shift));
    const ends = endsReplaced(this.ends, first, last, made.map((chunk) => chunk.items.length));
    return new ShiftedList(this.rule, this.chunkItems, chunks, ends, shifts);
  }

  /** A new array of every item, in order. */
  toArray(): T[] {
    return Array.from(this);
  }

  *[Symbol.iterator](): Iterator<T> {
    for (let k = 0; k < this.chunks.length; k++) {
      for (let j = 0; j < this.chunks[k].items.length; j++) yield this.itemOf(k, j);
    }
  }
}
