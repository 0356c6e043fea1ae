import type { ElementSource } from '../../model/elementList';
import type { ElementMarkup } from '../../model/markup';
import type { LayoutLine } from './gridLayout';
import { drawnPieces, type DrawnPiece } from './lineMarkup';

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
  readonly markupOf: ((index: number) => ElementMarkup) | undefined;
  /** The element that holds the caret: its markup is drawn as it is edited. */
  readonly caretElement: number;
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
 * within a line leaves it, the answer says which keys changed, and is the views before themselves
 * when none did.
 */
export function nextRowViews(last: RowViews | undefined, sources: RowSources): RowViews {
  const sameKeys = last !== undefined && last.keys === sources.keys;
  // For the same keys the maps before are copied at the first change, not built again key by key.
  let views = sameKeys ? undefined : new Map<string, RowView>();
  let entries = sameKeys ? undefined : new Map<string, RowEntry>();
  const changed: string[] = [];
  for (const key of sources.keys) {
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
      views ??= new Map(last.views);
      entries ??= new Map(last.entries);
      if (entry!.view !== before?.view) changed.push(key);
      views.set(key, entry!.view);
      entries.set(key, entry!);
    }
  }
  if (!views || !entries) return last!;
  return { views, entries, keys: sources.keys, changed: sameKeys ? changed : undefined };
}
