/**
 * A document cursor over a body text, and the body text of a cursor's document: the editor's
 * way between the stored script and its editing model, kept apart from the reading itself so
 * that reading a script does not bring the editing model with it.
 */
import { DocumentCursor } from './documentCursor';
import { bodyFromElements, elementsFromBody } from './scriptText';

/** A cursor over the elements of a body text, caret at the start of the first element, nothing selected. */
export function cursorFromBody(body: string): DocumentCursor {
  return DocumentCursor.fromDocument(elementsFromBody(body));
}

/** The body text of the cursor's document. */
export function bodyFromCursor(cursor: DocumentCursor): string {
  return bodyFromElements(cursor.elements);
}
