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
