/**
 * Cells: the readable and writable values that the editor's pure state
 * holders keep. The caller chooses the reactivity: Solid's `createSignal`
 * fits the factory type; without one, values live in plain variables.
 */

/** A readable and writable value. */
export type Cell<T> = readonly [read: () => T, write: (value: T) => void];

/** Makes cells. */
export type CellFactory = <T>(initial: T) => Cell<T>;

/** Cells in plain variables, for callers without reactivity. */
export const plainCell: CellFactory = <T>(initial: T): Cell<T> => {
  let value = initial;
  return [() => value, (next: T) => void (value = next)];
};
