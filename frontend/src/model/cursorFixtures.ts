import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker } from './columns';
import { DocumentCursor } from './documentCursor';
import { ElementPosition, makeElement, type ElementKind, type ScriptElement } from './elements';

/**
 * Compact documents for the cursor's tests. A token "k:text" is an element of
 * kind k (h scene heading, a action, c character, d dialogue, p
 * parenthetical, t transition); "S", "C" and "E" are the three column
 * markers as actions.
 */

const kinds: Record<string, ElementKind> = {
  h: 'scene-heading',
  a: 'action',
  c: 'character',
  d: 'dialogue',
  p: 'parenthetical',
  t: 'transition',
};
const markers: Record<string, string> = { S: columnsStartMarker, C: columnSeparatorMarker, E: columnsEndMarker };
const letters = new Map(Object.entries(kinds).map(([letter, kind]) => [kind, letter]));
const tokensOfMarkers = new Map(Object.entries(markers).map(([token, text]) => [text, token]));

/** The elements of the tokens. */
export function doc(...tokens: string[]): ScriptElement[] {
  return tokens.map((token) => {
    if (markers[token]) return makeElement('action', markers[token]);
    const kind = kinds[token[0]];
    if (!kind || token[1] !== ':') throw new Error(`bad document token ${JSON.stringify(token)}`);
    return makeElement(kind, token.slice(2));
  });
}

/** A cursor over the tokens with the caret at (element, offset). */
export function cursorAt(tokens: string[], element = 0, offset = 0, anchor?: [number, number]): DocumentCursor {
  return DocumentCursor.fromDocument(doc(...tokens), element, offset, anchor && new ElementPosition(...anchor));
}

/** The elements as tokens again (markers of kind action as "S", "C", "E"). */
export function tokens(elements: readonly ScriptElement[]): string[] {
  return elements.map((e) => (e.kind === 'action' && tokensOfMarkers.get(e.text)) || `${letters.get(e.kind)}:${e.text}`);
}

/** The caret as [element, offset]. */
export function caretOf(cursor: DocumentCursor): [number, number] {
  return [cursor.elementIndex, cursor.caretOffset];
}
