import type { ElementSource } from '../../model/elementList';
import type { ElementMarkup } from '../../model/markup';
import type { LayoutLine } from './gridLayout';
import { drawnPieces, type DrawnPiece, type MarkupOf } from './lineMarkup';
import type { LinesByKeyChange } from './sheetLayers';

/** What one drawn row of the sheet shows: its line, whether it is a ghost, and its pieces when it has markup to draw. */
export interface RowView {
  readonly line: LayoutLine;
  readonly ghost: boolean;
  readonly pieces: readonly DrawnPiece[] | undefined;
}

/** A row's view with what it was drawn from, so the next change can tell whether it must be drawn again. */
interface RowEntry {
  readonly view: RowView;
  readonly element: unknown;
  readonly markup: ElementMarkup | undefined;
  readonly editing: boolean;
}

/** The rows' views by key, and what each was drawn from. */
export interface RowViews {
  readonly views: ReadonlyMap<string, RowView>;
  readonly entries: ReadonlyMap<string, RowEntry>;
  /** The keys the views were made for. */
  readonly keys: readonly string[];
  /**
   * The keys whose view is not the one before, when the keys are the very list the views before
   * were made for; none when they are another list, whose every key may have changed.
   */
  readonly changed: readonly string[] | undefined;
  /** What they were made from, so that the next change can tell what it reached. */
  readonly sources: RowSources;
}

/** What the rows are drawn from after a change. */
export interface RowSources {
  /** The keys shown, ghosts among them, in order. */
  readonly keys: readonly string[];
  /** The drawn line of each key that is not a ghost. */
  readonly byKey: ReadonlyMap<string, LayoutLine>;
  readonly ghosts: ReadonlySet<string>;
  readonly elements: ElementSource | undefined;
  /** The markup of an element by index; none when lines are drawn plain. */
  readonly markupOf: MarkupOf | undefined;
  /** The element that holds the caret: its markup is drawn as it is edited. */
  readonly caretElement: number;
  /** Which keys' lines are other records than in the lines by key of the last sources, when known. */
  readonly changedLines?: LinesByKeyChange;
}

/**
 * The keys that alone can show something new since the views made from `last`: those whose lines
 * are new records, when the keys, ghosts and caret element are as they were and every element
 * begins inside what it began inside before. None when any key may.
 */
function keysReached(last: RowViews, sources: RowSources): readonly string[] | undefined {
  const before = last.sources;
  const changed = sources.changedLines;
  if (!changed || changed.since !== before.byKey || sources.keys !== last.keys) return undefined;
  if (sources.ghosts !== before.ghosts || sources.caretElement !== before.caretElement) return undefined;
  if ((sources.elements === undefined) !== (before.elements === undefined)) return undefined;
  if (sources.markupOf?.stamp !== before.markupOf?.stamp) return undefined;
  return changed.keys;
}

function samePieces(a: readonly DrawnPiece[] | undefined, b: readonly DrawnPiece[] | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  return a.every((piece, i) => piece.text === b[i].text && piece.look === b[i].look && piece.role === b[i].role && piece.style === b[i].style);
}

/**
 * The rows' views after a change. A row keeps its view object (the very same record) while its
 * line, element, markup and caret are what they were, or while what they give is the same, so a
 * keystroke hands a new view to the rows it changed and to no other: the sheet redraws those alone.
 * A ghost keeps the line it last showed. Given the very key list of the views before, as typing
 * within a line leaves it, the answer says which keys changed, and keeps the maps before when
 * none did. `inPlace` gives the views before up: their maps may become the answer's.
 */
export function nextRowViews(last: RowViews | undefined, sources: RowSources, options: { readonly inPlace?: boolean } = {}): RowViews {
  const sameKeys = last !== undefined && last.keys === sources.keys;
  // For the same keys the maps before are copied at the first change (or, given up, changed in
  // place), not built again key by key.
  let views = sameKeys ? undefined : new Map<string, RowView>();
  let entries = sameKeys ? undefined : new Map<string, RowEntry>();
  const changed: string[] = [];
  // A row whose line, element, markup and caret are as they were keeps its view: only the rows
  // that can have changed are looked at.
  const looked = (last && keysReached(last, sources)) ?? sources.keys;
  for (const key of looked) {
    const before = last?.entries.get(key);
    const line = sources.byKey.get(key) ?? before?.view.line;
    if (!line) continue;
    const ghost = sources.ghosts.has(key);
    const element = ghost ? undefined : sources.elements?.at(line.element);
    const markup = element && sources.markupOf ? sources.markupOf(line.element) : undefined;
    const editing = sources.caretElement === line.element;
    let entry = before;
    const unchanged =
      before !== undefined &&
      before.view.line === line &&
      before.view.ghost === ghost &&
      before.element === element &&
      before.markup === markup &&
      before.editing === editing;
    if (!unchanged) {
      const drawn = element && markup ? drawnPieces(line, element.text, markup, editing) : undefined;
      const pieces = before && samePieces(before.view.pieces, drawn) ? before.view.pieces : drawn;
      const view = before && before.view.line === line && before.view.ghost === ghost && before.view.pieces === pieces ? before.view : { line, ghost, pieces };
      entry = { view, element, markup, editing };
    }
    if (!sameKeys) {
      views!.set(key, entry!.view);
      entries!.set(key, entry!);
    } else if (entry !== before) {
      views ??= options.inPlace ? (last.views as Map<string, RowView>) : new Map(last.views);
      entries ??= options.inPlace ? (last.entries as Map<string, RowEntry>) : new Map(last.entries);
      if (entry!.view !== before?.view) changed.push(key);
      views.set(key, entry!.view);
      entries.set(key, entry!);
    }
  }
  if (!views || !entries) return { ...last!, changed: [], sources };
  return { views, entries, keys: sources.keys, changed: sameKeys ? changed : undefined, sources };
}
