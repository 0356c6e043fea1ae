import type { ScriptElement } from './elements';
import { firstAbove } from './sortedNumbers';

/**
 * An immutable list of script elements that shares structure between
 * versions. The elements are held in chunks of at most `chunkSize`; a change
 * copies only the chunks it touches and the short table of chunks, so a list
 * kept as an undo snapshot costs memory in proportion to what changed since,
 * not to the document, and every element that did not change keeps its
 * identity in the new version.
 */

/** Elements read by index: an array of them or an `ElementList`. */
export interface ElementSource {
  readonly length: number;
  /** The element at the index, for 0 ≤ index < length (an array counts a negative index from its end). */
  at(index: number): ScriptElement | undefined;
}

const chunkSize = 64;
/** A chunk left smaller than this after an edit is merged with a neighbour. */
const smallChunk = chunkSize / 2;

type Chunk = readonly ScriptElement[];

/** The integer nearest to `value` within lo .. hi (lo for NaN). */
export function clampIndex(value: number, lo: number, hi: number): number {
  if (Number.isNaN(value)) return lo;
  return Math.min(hi, Math.max(lo, Math.trunc(value)));
}

function cumulativeEnds(chunks: readonly Chunk[]): number[] {
  const ends = new Array<number>(chunks.length);
  let total = 0;
  for (let k = 0; k < chunks.length; k++) ends[k] = total += chunks[k].length;
  return ends;
}

/** Cuts the elements into chunks of nearly equal size, none larger than `chunkSize`. */
function chunksOf(elements: readonly ScriptElement[]): Chunk[] {
  const count = Math.ceil(elements.length / chunkSize);
  const chunks: Chunk[] = [];
  for (let k = 0; k < count; k++) {
    chunks.push(elements.slice(Math.floor((k * elements.length) / count), Math.floor(((k + 1) * elements.length) / count)));
  }
  return chunks;
}

/** A persistent list of elements; every change answers a new list and leaves this one intact. */
export class ElementList {
  private constructor(
    private readonly chunks: readonly Chunk[],
    /** ends[k]: the number of elements in chunks 0 through k. */
    private readonly ends: readonly number[],
  ) {}

  /** A list holding the given elements, in order (the elements themselves are shared, not copied). */
  static from(elements: readonly ScriptElement[]): ElementList {
    const chunks = chunksOf(elements);
    return new ElementList(chunks, cumulativeEnds(chunks));
  }

  /** The number of elements. */
  get length(): number {
    return this.ends.length === 0 ? 0 : this.ends[this.ends.length - 1];
  }

  /** The chunk holding index i (0 ≤ i < length). */
  private chunkIndexOf(i: number): number {
    return firstAbove(this.ends, i, this.ends.length - 1);
  }

  private chunkStart(k: number): number {
    return k === 0 ? 0 : this.ends[k - 1];
  }

  /** The element at index i; throws for an index outside the list. */
  get(i: number): ScriptElement {
    if (!Number.isInteger(i) || i < 0 || i >= this.length) {
      throw new RangeError(`element index ${i} outside a list of ${this.length}`);
    }
    const k = this.chunkIndexOf(i);
    return this.chunks[k][i - this.chunkStart(k)];
  }

  /** The element at index i (0 ≤ i < length); none for any other index. */
  at(i: number): ScriptElement | undefined {
    if (!(i >= 0 && i < this.length) || !Number.isInteger(i)) return undefined;
    const k = this.chunkIndexOf(i);
    return this.chunks[k][i - this.chunkStart(k)];
  }

  /**
   * How many elements this list and `other` share, as the same records, at
   * their start (`head`) and, apart from those, at their end (`tail`).
   * Chunks both lists hold are passed over whole, so for two versions of
   * one list the cost follows the chunks the edits between them touched.
   */
  sharedEnds(other: ElementList): { head: number; tail: number } {
    const a = this.chunks;
    const b = other.chunks;
    const most = Math.min(this.length, other.length);
    let head = 0;
    for (let k = 0; k < a.length && k < b.length && a[k] === b[k]; k++) head += a[k].length;
    while (head < most && this.get(head) === other.get(head)) head++;
    let tail = 0;
    for (let k = 1; k <= a.length && k <= b.length && a[a.length - k] === b[b.length - k]; k++) {
      if (tail + a[a.length - k].length > most - head) break;
      tail += a[a.length - k].length;
    }
    while (tail < most - head && this.get(this.length - 1 - tail) === other.get(other.length - 1 - tail)) tail++;
    return { head, tail };
  }

  /** The list with the element at index i replaced; this list when it already holds that element there. */
  set(i: number, element: ScriptElement): ElementList {
    if (this.get(i) === element) return this;
    const k = this.chunkIndexOf(i);
    const chunk = this.chunks[k].slice();
    chunk[i - this.chunkStart(k)] = element;
    const chunks = this.chunks.slice();
    chunks[k] = chunk;
    return new ElementList(chunks, this.ends);
  }

  /**
   * The list with `deleteCount` elements from `start` replaced by `items`
   * (both clamped to the list); this list when nothing is removed or added.
   */
  splice(start: number, deleteCount: number, items: readonly ScriptElement[] = []): ElementList {
    const length = this.length;
    const from = clampIndex(start, 0, length);
    const count = clampIndex(deleteCount, 0, length - from);
    if (count === 0 && items.length === 0) return this;
    if (this.chunks.length === 0) return ElementList.from(items);
    // The chunks that hold the removed elements, or the insertion point.
    let first = this.chunkIndexOf(Math.min(from, length - 1));
    let last = count === 0 ? first : this.chunkIndexOf(from + count - 1);
    const touched = this.chunks.slice(first, last + 1).flat();
    const local = from - this.chunkStart(first);
    // concat rather than spreading, so that a paste of any size fits.
    let region = touched.slice(0, local).concat(items, touched.slice(local + count));
    if (region.length < smallChunk) {
      if (last + 1 < this.chunks.length) region = region.concat(this.chunks[++last]);
      else if (first > 0) region = this.chunks[--first].concat(region);
    }
    const chunks = this.chunks.slice(0, first).concat(chunksOf(region), this.chunks.slice(last + 1));
    return new ElementList(chunks, cumulativeEnds(chunks));
  }

  /** A new array of the elements from `from` up to, not including, `to` (both clamped). */
  slice(from = 0, to = this.length): ScriptElement[] {
    const lo = clampIndex(from, 0, this.length);
    const hi = clampIndex(to, lo, this.length);
    const out: ScriptElement[] = [];
    if (lo === hi) return out;
    for (let k = this.chunkIndexOf(lo); k < this.chunks.length && this.chunkStart(k) < hi; k++) {
      const base = this.chunkStart(k);
      const chunk = this.chunks[k];
      for (let j = Math.max(0, lo - base); j < chunk.length && base + j < hi; j++) out.push(chunk[j]);
    }
    return out;
  }

  /** A new array of every element, in order. */
  toArray(): ScriptElement[] {
    // Made at its length and filled by index: the change report asks for it after nearly every
    // key, and growing it, or walking the chunks through iterators, costs several times more.
    const out = new Array<ScriptElement>(this.length);
    let at = 0;
    for (let k = 0; k < this.chunks.length; k++) {
      const chunk = this.chunks[k];
      for (let i = 0; i < chunk.length; i++) out[at++] = chunk[i];
    }
    return out;
  }
}

/**
 * How many elements two sources share, as the same records, at their start
 * and, apart from those, at their end; for two `ElementList`s see its
 * `sharedEnds`.
 */
export function sharedEnds(before: ElementSource, after: ElementSource): { head: number; tail: number } {
  if (before instanceof ElementList && after instanceof ElementList) return after.sharedEnds(before);
  const most = Math.min(before.length, after.length);
  let head = 0;
  while (head < most && before.at(head) === after.at(head)) head++;
  let tail = 0;
  while (tail < most - head && before.at(before.length - 1 - tail) === after.at(after.length - 1 - tail)) tail++;
  return { head, tail };
}

/** A new element that nobody who holds it can change. */
export function frozenElement(kind: ScriptElement['kind'], text: string): ScriptElement {
  return Object.freeze({ kind, text });
}
