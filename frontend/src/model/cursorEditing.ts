import { codePointLength, codePointSlice } from './codePoints';
import { dropMarkerLines, dropStrayMarkerLines, widenToColumnSections } from './columns';
import { clampIndex, frozenElement } from './elementList';
import type { ScriptElement, SelectionRange } from './elements';
import { normalizeLineBreaks } from './transitions';

/**
 * The pieces of the cursor's editing members that work on whole element
 * lists and texts: what deleting a selection leaves, and the lines a paste
 * puts in. The members themselves are in documentCursor.ts.
 */

/** Deleting a selection replaces the elements `lo` through `hi` with `joined`, caret at `caretOffset` in it. */
export interface SelectionDeletion {
  readonly lo: number;
  readonly hi: number;
  readonly joined: ScriptElement;
  readonly caretOffset: number;
}

/**
 * What deleting the selection does to the list: the first and last selected
 * elements are joined and everything between goes; a section that the
 * selection reaches into from outside one of its columns goes whole.
 */
export function selectionDeletion(elements: readonly ScriptElement[], range: SelectionRange): SelectionDeletion {
  const first = clampIndex(range.start.element, 0, elements.length - 1);
  const last = clampIndex(range.end.element, first, elements.length - 1);
  const { lo, hi } = widenToColumnSections(elements, first, last);
  const headKept = lo === first;
  const tailKept = hi === last;
  const head = headKept ? codePointSlice(elements[first].text, 0, range.start.offset) : '';
  const tail = tailKept ? codePointSlice(elements[last].text, range.end.offset) : '';
  const kind = headKept ? elements[first].kind : tailKept ? elements[last].kind : 'action';
  return { lo, hi, joined: frozenElement(kind, head + tail), caretOffset: codePointLength(head) };
}

/**
 * The lines of a pasted text, line breaks normalised. Inside a column
 * section every marker line goes, so that no section is nested; elsewhere
 * only the marker lines that belong to no complete section.
 */
export function pastedLines(text: string, inColumnSection: boolean): string[] {
  const normalized = normalizeLineBreaks(text);
  return (inColumnSection ? dropMarkerLines(normalized) : dropStrayMarkerLines(normalized)).split('\n');
}

/** The text in capitals by the locale-independent default mapping (a sharp s becomes "SS"). */
export function upperCased(text: string): string {
  return text.toUpperCase();
}
