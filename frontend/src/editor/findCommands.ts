import type { DocumentCursor } from '../model/documentCursor';
import { upperCased } from '../model/cursorEditing';
import { ElementPosition, isUpperCaseKind, type ScriptElement } from '../model/elements';
import { findNextMatch, replaceAllMatches, type FindMatch, type ReplaceAllResult } from '../model/findReplace';

/**
 * What the find panel's Next and Replace All do to the open document, over
 * the two edit operations of the editing session.
 */

/** The part of the editing session that find and replace go through. */
export interface FindTarget {
  cursor(): DocumentCursor;
  applyCaretMove(move: (cursor: DocumentCursor) => void): void;
  applyEdit(edit: (cursor: DocumentCursor) => void, coalesce?: boolean): void;
}

/**
 * Every match replaced as `replaceAllMatches` replaces it, except that in a
 * scene heading, character cue or transition the replacement goes in
 * upper-cased, as typing it there would: a lower-case cue would otherwise read
 * as another kind when the script is opened again.
 */
export function replaceAllAsTyped(
  elements: readonly ScriptElement[],
  query: string,
  replacement: string,
): ReplaceAllResult {
  const upper = upperCased(replacement);
  let count = 0;
  const replaced = elements.map((element) => {
    const result = replaceAllMatches([element], query, isUpperCaseKind(element.kind) ? upper : replacement);
    count += result.count;
    return result.elements[0];
  });
  return count === 0 ? { elements, count: 0 } : { elements: replaced, count };
}

/**
 * Selects the next match of `query`, ignoring case, that starts at or after
 * the caret, wrapping to the script's first match; the caret ends at the
 * match's end, so calling again walks on. An empty query or no match leaves
 * everything as it was. Answers the match selected.
 */
export function findNextInDocument(target: FindTarget, query: string): FindMatch | undefined {
  if (query === '') return undefined;
  const cursor = target.cursor();
  const match = findNextMatch(cursor.elements, query, cursor.caret);
  if (!match) return undefined;
  target.applyCaretMove((c) => {
    c.move(new ElementPosition(match.element, match.start));
    c.extend(new ElementPosition(match.element, match.end));
  });
  return match;
}

/**
 * Replaces every match of `query`, ignoring case, as one undo step with the
 * caret at the start of the script. Without a match nothing is recorded or
 * reported. Answers the number of matches replaced.
 */
export function replaceAllInDocument(target: FindTarget, query: string, replacement: string): number {
  if (query === '') return 0;
  const result = replaceAllAsTyped(target.cursor().elements, query, replacement);
  if (result.count === 0) return 0;
  target.applyEdit((c) => c.setFromDocument(result.elements, 0, 0, undefined));
  return result.count;
}
