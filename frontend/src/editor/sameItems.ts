/** Whether two lists hold items alike, place by place. */
export function sameItems<T>(a: readonly T[], b: readonly T[], same: (x: T, y: T) => boolean): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!same(a[i], b[i])) return false;
  return true;
}

/** A list memo that keeps the list before while it holds the very same items: what draws it is not run again. */
export const sameRecords = { equals: <T>(a: readonly T[], b: readonly T[]) => sameItems(a, b, (x, y) => x === y) };
