/**
 * A bounded history of whole-state snapshots with redo, in which a run of
 * consecutive coalescing records (typed text) forms one undo step. The editor
 * keeps one per editor with `DocumentCursor` clones as snapshots; those share
 * every unchanged element, so a full history costs memory in proportion to
 * the edits it holds.
 */
export class UndoHistory<T> {
  /** The most snapshots `past` keeps; at least 1. */
  readonly limit: number;
  /** Copies a state into a snapshot. */
  readonly cloneState: (state: T) => T;
  #past: T[] = [];
  #future: T[] = [];
  #current: T;
  #lastCoalescing = false;

  /**
   * A history whose present state is a snapshot of `initial`, with nothing to
   * undo or redo. A limit below 1 counts as 1; a limit that is not a number
   * is refused.
   */
  constructor(initial: T, cloneState: (state: T) => T = (state) => state, limit = 200) {
    if (Number.isNaN(limit)) throw new RangeError(`undo limit ${limit} is not a number`);
    this.limit = Math.max(1, Math.floor(limit));
    this.cloneState = cloneState;
    this.#current = cloneState(initial);
  }

  /** Snapshots that undo returns to, oldest first. */
  get past(): readonly T[] {
    return this.#past;
  }

  /** Snapshots that redo returns to; the last one is the next redo. */
  get future(): readonly T[] {
    return this.#future;
  }

  /** The snapshot of the present state; callers read it and work on a copy. */
  get current(): T {
    return this.#current;
  }

  /** Whether the latest record was a coalescing one. */
  get lastCoalescing(): boolean {
    return this.#lastCoalescing;
  }

  /**
   * Records a new present state. A coalescing record that follows a
   * coalescing record only replaces the present state, so the run undoes as
   * one step; any other record first saves the present state for undo,
   * dropping the oldest beyond the limit. Redo is no longer possible after it.
   */
  record(state: T, coalescing = false): void {
    if (!(coalescing && this.#lastCoalescing)) {
      this.#past.push(this.#current);
      if (this.#past.length > this.limit) this.#past.splice(0, this.#past.length - this.limit);
    }
    this.#current = this.cloneState(state);
    this.#future.length = 0;
    this.#lastCoalescing = coalescing;
  }

  /** Goes back one step; false, changing nothing, when there is none. */
  undo(): boolean {
    return this.#shift(this.#past, this.#future);
  }

  /** Goes forward one undone step; false, changing nothing, when there is none. */
  redo(): boolean {
    return this.#shift(this.#future, this.#past);
  }

  #shift(from: T[], to: T[]): boolean {
    if (from.length === 0) return false;
    to.push(this.#current);
    this.#current = from.pop() as T;
    this.#lastCoalescing = false;
    return true;
  }
}
