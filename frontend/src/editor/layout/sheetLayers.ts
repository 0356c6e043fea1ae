import { codePointLength } from '../../model/codePoints';
import type { SelectionRange } from '../../model/elements';
import { lineColumnOf } from './caretGeometry';
import type { LayoutLine } from './gridLayout';
import { LineList, type LineSource } from './lineList';

/**
 * The pure geometry behind the sheet drawing: which rows are drawn, where a
 * selection's rectangles lie.
 */

/** Rows drawn above and below the visible ones. */
export const windowMarginRows = 12;

/** The rows to draw, both ends included; none means every row. */
export interface RowWindow {
  readonly first: number;
  readonly last: number;
}

/** The scroll box as last measured; `height` undefined before any height is known. */
export interface ViewMeasure {
  readonly scrollTop: number;
  readonly height: number | undefined;
}

/**
 * A new measurement of the scroll box laid over the last one: a visible
 * height of 0 while a height is already known is ignored, so an editor hidden
 * for a while keeps its window.
 */
export function nextViewMeasure(last: ViewMeasure, scrollTop: number, height: number): ViewMeasure {
  if (height <= 0 && last.height !== undefined) return last;
  return { scrollTop, height: height > 0 ? height : undefined };
}

/** The window of drawn rows for a measurement, or none while no height is known. */
export function rowWindow(view: ViewMeasure, lineHeight: number): RowWindow | undefined {
  if (view.height === undefined || !(lineHeight > 0)) return undefined;
  const first = (view.scrollTop - 2 * lineHeight) / lineHeight;
  return { first: first - windowMarginRows, last: first + view.height / lineHeight + windowMarginRows };
}

/**
 * The scroll position that brings a caret box into a view of that height with
 * the margin kept above and below it, or none when it is in view already.
 */
export function caretScrollTop(
  box: { readonly y: number; readonly height: number },
  scrollTop: number,
  height: number,
  margin: number,
): number | undefined {
  if (box.y < scrollTop + margin) return Math.max(0, box.y - margin);
  if (box.y + box.height > scrollTop + height - margin) return box.y + box.height - height + margin;
  return undefined;
}

/** Whether two windows hold the same rows. */
export function sameWindow(a: RowWindow | undefined, b: RowWindow | undefined): boolean {
  return a === b || (a !== undefined && b !== undefined && a.first === b.first && a.last === b.last);
}

/** Whether a line's row lies in the window (every line does without one). */
export function inWindow(row: number, window: RowWindow | undefined): boolean {
  return window === undefined || (row >= window.first && row <= window.last);
}

/** One selection rectangle in grid units: the line, its first column and its width in columns. */
export interface SelectionSpan {
  readonly line: LayoutLine;
  readonly from: number;
  readonly to: number;
}

/**
 * The selected part of every laid-out line from the start's line to the
 * end's line that lies in the window: from the start column on the first, to
 * the end column on the last, whole lines between.
 */
export function selectionSpans(
  range: SelectionRange,
  lines: LineSource,
  window: RowWindow | undefined,
): SelectionSpan[] {
  if (lines.length === 0) return [];
  const start = lineColumnOf(range.start, lines);
  const end = lineColumnOf(range.end, lines);
  const spans: SelectionSpan[] = [];
  for (let i = start.line; i <= end.line; i++) {
    const line = lines.at(i);
    if (!line || !inWindow(line.row, window)) continue;
    const from = i === start.line ? start.column : 0;
    const to = i === end.line ? end.column : codePointLength(line.text);
    spans.push({ line, from, to });
  }
  return spans;
}

/** The indexes of the lines whose rows lie in the window, ascending. */
function linesInWindow(all: LineSource, window: RowWindow | undefined): number[] {
  if (window && all instanceof LineList) return all.linesInRows(window.first, window.last);
  const found: number[] = [];
  let l = 0;
  for (const line of all) {
    if (inWindow(line.row, window)) found.push(l);
    l++;
  }
  return found;
}

/** The keys of the lines to draw, with the ghosts: lines taken away but still in the page, hidden. */
export interface ShownLines {
  readonly keys: readonly string[];
  readonly ghosts: ReadonlySet<string>;
}

/** The most ghosts kept; past that, every line taken away leaves the page at once. */
export const ghostLimit = 48;

/**
 * The lines to draw after a change: the drawn `keys` in their order, and, when `keepGone`, every
 * key shown before that is no longer drawn kept as a ghost in its place among them (a key drawn
 * again is no ghost). Taking a line out of the page costs the web view far more than hiding it,
 * so an edit hides the lines it takes away and they leave once typing pauses.
 */
export function withGhosts(previous: ShownLines | undefined, keys: readonly string[], keepGone: boolean): ShownLines {
  if (!previous || !keepGone) return { keys, ghosts: new Set() };
  const drawnAt = new Map(keys.map((key, i) => [key, i]));
  const ghosts = new Set<string>();
  for (const key of previous.keys) if (!drawnAt.has(key)) ghosts.add(key);
  if (ghosts.size === 0 || ghosts.size > ghostLimit) return { keys, ghosts: new Set() };
  // Each ghost stays after the drawn keys that came before it.
  const merged: string[] = [];
  let next = 0;
  for (const key of previous.keys) {
    if (ghosts.has(key)) {
      merged.push(key);
      continue;
    }
    const at = drawnAt.get(key)!;
    while (next <= at) merged.push(keys[next++]);
  }
  while (next < keys.length) merged.push(keys[next++]);
  return { keys: merged, ghosts };
}

/**
 * How a line list came from the one before, `before`: its lines in [from, to) are new, those
 * before `from` are its own, and from `to` on they are its lines from `oldTo` on, moved by
 * `elements` elements and `pages` pages (a pagination's move).
 */
export interface LinesChange {
  readonly before: LineSource;
  readonly from: number;
  readonly to: number;
  readonly oldTo: number;
  readonly elements: number;
  readonly pages: number;
}

/** Whether `all`, as long as `before`, holds its lines where they were, on their rows, with only texts changed. */
function onlyRetexted(before: LineSource, all: LineSource, change: LinesChange | undefined): boolean {
  if (!change || change.before !== before || change.to !== change.oldTo || change.elements !== 0 || change.pages !== 0) return false;
  for (let l = change.from; l < change.to; l++) {
    const now = all.at(l)!;
    const was = before.at(l)!;
    if (now.row !== was.row || now.isFirstLine !== was.isFirstLine) return false;
  }
  return true;
}

/** The lines in the window with their keys, and where in the whole list they were found. */
export interface DrawnLines {
  readonly lines: readonly LayoutLine[];
  readonly keys: readonly string[];
  readonly byKey: ReadonlyMap<string, LayoutLine>;
  readonly window: RowWindow | undefined;
  readonly source: LineSource;
  readonly count: number;
  /** Each drawn line's index in `source` and its place among its element's lines. */
  readonly indexes: readonly number[];
  readonly places: readonly number[];
  /** Each drawn line's element name. */
  readonly names: readonly number[];
  /**
   * For the very keys drawn before: the keys whose line is another record than in `since`, the
   * lines by key of that drawing. None for other keys.
   */
  readonly changed: LinesByKeyChange | undefined;
}

/** The keys whose line is another record than in the lines by key `since`. */
export interface LinesByKeyChange {
  readonly since: ReadonlyMap<string, LayoutLine>;
  readonly keys: readonly string[];
}

/**
 * The lines of `all` in the window, each keyed by its element's name and its place among that
 * element's lines, so a line that only moved (a wrap above it, a new element before it) keeps
 * its key. The same list in the same window as the last drawing, as an edit of texts alone
 * leaves it, has the same lines where they were: only their records are read again; so has a
 * list that `change` tells came from the last one by new texts alone. Lines keyed as those drawn
 * last, as typing within a line leaves them, keep the very key list drawn before.
 */
export function drawnLines(
  last: DrawnLines | undefined,
  all: LineSource,
  window: RowWindow | undefined,
  nameOf: (element: number) => number,
  change?: LinesChange,
): DrawnLines {
  const again =
    last !== undefined &&
    last.count === all.length &&
    sameWindow(last.window, window) &&
    (last.source === all || onlyRetexted(last.source, all, change));
  // New texts alone: only the lines the change made are read again.
  const retexted = again && last.source !== all ? retextedLines(last, all, nameOf, change!) : undefined;
  if (retexted) return retexted;
  let indexes = again ? last.indexes : undefined;
  let places = again ? last.places : undefined;
  if (!indexes || !places) {
    indexes = linesInWindow(all, window);
    // A line's place among its element's lines: how many lines before it since its element's first.
    places = indexes.map((l) => {
      let place = 0;
      while (l - place > 0 && !all.at(l - place)!.isFirstLine) place++;
      return place;
    });
  }
  const lines: LayoutLine[] = [];
  const names: number[] = [];
  let sameKeys = last !== undefined && last.lines.length === indexes.length;
  for (let k = 0; k < indexes.length; k++) {
    const line = all.at(indexes[k])!;
    const name = nameOf(line.element);
    lines.push(line);
    names.push(name);
    if (sameKeys && (last!.names[k] !== name || last!.places[k] !== places[k])) sameKeys = false;
  }
  const byKey = new Map<string, LayoutLine>();
  if (sameKeys) {
    const keys = last!.keys;
    const changed: string[] = [];
    for (let k = 0; k < lines.length; k++) {
      byKey.set(keys[k], lines[k]);
      if (lines[k] !== last!.lines[k]) changed.push(keys[k]);
    }
    if (changed.length === 0 && again) return last!;
    return { lines, keys, byKey, window, source: all, count: all.length, indexes, places, names, changed: { since: last!.byKey, keys: changed } };
  }
  const keys: string[] = [];
  for (let k = 0; k < lines.length; k++) {
    let key = `${names[k]}:${places[k]}`;
    while (byKey.has(key)) key += "'";
    byKey.set(key, lines[k]);
    keys.push(key);
  }
  return { lines, keys, byKey, window, source: all, count: all.length, indexes, places, names, changed: undefined };
}

/**
 * The drawing of `all`, which holds the lines of the last drawing's list where they were with new
 * texts in the change's lines: those lines are read again, every other is the one drawn last.
 * None when a line read again belongs to an element of another name.
 */
function retextedLines(last: DrawnLines, all: LineSource, nameOf: (element: number) => number, change: LinesChange): DrawnLines | undefined {
  let lines: LayoutLine[] | undefined;
  let byKey: Map<string, LayoutLine> | undefined;
  const changed: string[] = [];
  for (let k = 0; k < last.indexes.length; k++) {
    const l = last.indexes[k];
    if (l < change.from || l >= change.to) continue;
    const line = all.at(l)!;
    if (nameOf(line.element) !== last.names[k]) return undefined;
    if (line === last.lines[k]) continue;
    lines ??= last.lines.slice();
    byKey ??= new Map(last.byKey);
    lines[k] = line;
    byKey.set(last.keys[k], line);
    changed.push(last.keys[k]);
  }
  return {
    ...last,
    lines: lines ?? last.lines,
    byKey: byKey ?? last.byKey,
    source: all,
    changed: { since: last.byKey, keys: changed },
  };
}
