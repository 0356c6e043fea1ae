/** Searches over lists of numbers kept in ascending order. */

/**
 * The index of the first value above `value` among the list's first `end` values, kept in
 * ascending order; `end` when none is (0 when `end` is below 1).
 */
export function firstAbove(sorted: readonly number[], value: number, end = sorted.length): number {
  let lo = 0;
  let hi = end;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] > value) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/*
 * The chunked lists (elements, lines, pages, item entries) keep where each chunk ends as running
 * totals of the chunks' sizes: ends[k] counts the items in chunks 0 through k.
 */

/** The number of items in all chunks: the last running total, 0 for none. */
export function endsTotal(ends: readonly number[]): number {
  return ends.length === 0 ? 0 : ends[ends.length - 1];
}

/** The index of the first item of chunk k. */
export function chunkStart(ends: readonly number[], k: number): number {
  return k === 0 ? 0 : ends[k - 1];
}

/** The chunk that holds item i (0 ≤ i < the total). */
export function chunkHolding(ends: readonly number[], i: number): number {
  return firstAbove(ends, i, ends.length - 1);
}

/**
 * The chunks [first, last] that a replacement of the items [from, to) by `count` items rewrites,
 * for a list of at least one chunk: those that hold the replaced items, or, with nothing
 * replaced, the one the new items go in (at the end of the chunk before when they go at a
 * chunk's start); with a neighbour taken in whole when they would come to less than half a chunk
 * of `chunkSize` items.
 */
export function chunksRewritten(ends: readonly number[], from: number, to: number, count: number, chunkSize: number): { first: number; last: number } {
  let first = chunkHolding(ends, Math.min(from, endsTotal(ends) - 1));
  let last = to > from ? chunkHolding(ends, to - 1) : first;
  if (to === from && from === chunkStart(ends, first) && first > 0) last = first = first - 1;
  if (from - chunkStart(ends, first) + count + ends[last] - to < chunkSize / 2) {
    if (last + 1 < ends.length) last++;
    else if (first > 0) first--;
  }
  return { first, last };
}

/** Where `count` items split into the fewest chunks of at most `chunkSize` items, as even as can be: one past each chunk's last item. */
export function evenChunkEnds(count: number, chunkSize: number): number[] {
  const pieces = Math.ceil(count / chunkSize);
  return Array.from({ length: pieces }, (_, c) => Math.floor(((c + 1) * count) / pieces));
}

/**
 * The running totals of a chunked list whose chunks [first, last] were replaced by chunks of the
 * given sizes: the totals before stay, and those after grow by what the new chunks added.
 */
export function endsReplaced(ends: readonly number[], first: number, last: number, sizes: readonly number[]): number[] {
  const out = ends.slice(0, first);
  let total = chunkStart(ends, first);
  for (const size of sizes) out.push((total += size));
  const added = total - (last >= 0 ? ends[last] : 0);
  for (let k = last + 1; k < ends.length; k++) out.push(ends[k] + added);
  return out;
}

/** The index of the first of `count` indexes that passes the test, for a test that fails up to some index and passes from there on; `count` when none passes. */
export function firstPassingIndex(count: number, test: (i: number) => boolean): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (test(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}
