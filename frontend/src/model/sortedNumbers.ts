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
