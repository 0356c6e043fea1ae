import { codePointSlice } from '../../model/codePoints';
import { sharedEnds, type ElementSource } from '../../model/elementList';
import type { ScriptElement } from '../../model/elements';
import { elementMarkup, openAfterElement, type ElementMarkup, type OpenComment, type PieceRole } from '../../model/markup';
import type { LayoutLine } from './gridLayout';
import { firstAbove } from '../../model/sortedNumbers';

/**
 * How the sheet draws the Fountain markup of its lines: each laid-out line
 * cut into pieces of one look. Text that never prints (boneyard, notes,
 * sections, synopses) and the marks are drawn dimmed; the marks of centred
 * text are hidden except on the element being edited; emphasis and lyrics
 * are drawn in their styles. Marks take their cells on the grid, so the
 * caret and the selection stay where the text is.
 */

/** One piece of a drawn line. */
export interface DrawnPiece {
  readonly text: string;
  /** "text" in the look's text colour; "dim" dimmed; "hidden" not drawn (its cells kept). */
  readonly look: 'text' | 'dim' | 'hidden';
  readonly role: PieceRole;
  /** Sum of the style bits of markup.ts. */
  readonly style: number;
}

/**
 * The markup of every element of a list by index, read lazily. Its `stamp` stays the same object
 * from one list to the next while every element begins inside what the element at its index
 * began inside before: an element record both lists hold at one index has the same markup.
 */
export interface MarkupOf {
  (index: number): ElementMarkup;
  readonly stamp: object;
}

/** A reader of the elements' markup that keeps what it read for elements that did not change. */
export interface MarkupReader {
  of(elements: ElementSource): MarkupOf;
}

/** A new reader; the editor keeps one for its lifetime. */
export function createMarkupReader(): MarkupReader {
  const cache = new WeakMap<ScriptElement, { startsIn: OpenComment; markup: ElementMarkup }>();
  let last: OpenStretches | undefined;
  let stamp = {};
  return {
    of(elements) {
      if (elements !== last?.elements) {
        const next = followOpenStretches(last, elements);
        if (!last || !sameStretches(last, next)) stamp = {};
        last = next;
      }
      const stretches = last;
      const read = (index: number) => {
        const element = elements.at(index) as ScriptElement;
        const startsIn = openBefore(stretches, index);
        const entry = cache.get(element);
        if (entry && entry.startsIn === startsIn) return entry.markup;
        const markup = elementMarkup(element.kind, element.text, startsIn);
        cache.set(element, { startsIn, markup });
        return markup;
      };
      return Object.assign(read, { stamp });
    },
  };
}

/** Whether two lists' elements begin inside the same things, index by index. */
function sameStretches(a: OpenStretches, b: OpenStretches): boolean {
  if (a.elements.length !== b.elements.length || a.starts.length !== b.starts.length) return false;
  for (let k = 0; k < a.starts.length; k++) if (a.starts[k] !== b.starts[k] || a.open[k] !== b.open[k]) return false;
  return true;
}

/**
 * What the elements of a list begin inside (boneyard or a note left open by
 * the elements before), kept as the indexes where that changes: a script
 * holds few such stretches, so nothing here grows with its length.
 */
interface OpenStretches {
  readonly elements: ElementSource;
  /** Ascending element indexes where what is open changes... */
  readonly starts: readonly number[];
  /** ...and what is open from each of them on (before the first, nothing). */
  readonly open: readonly OpenComment[];
}

/** What the element at the index begins inside. */
function openBefore(stretches: OpenStretches, index: number): OpenComment {
  const k = lastStartAtOrBefore(stretches.starts, index);
  return k < 0 ? undefined : stretches.open[k];
}

/** Index of the last start at or before the element; -1 when none is. */
function lastStartAtOrBefore(starts: readonly number[], element: number): number {
  return firstAbove(starts, element) - 1;
}

/**
 * The stretches of `elements`, following those of the list before: what the
 * records both share at their start begin inside stays; from the first
 * changed record the elements are read again until, past the last changed
 * one, a record begins inside what it began inside before, after which the
 * old stretches follow, moved by the elements the edit added.
 */
function followOpenStretches(previous: OpenStretches | undefined, elements: ElementSource): OpenStretches {
  const count = elements.length;
  const { head, tail } = previous ? sharedEnds(previous.elements, elements) : { head: 0, tail: 0 };
  const shift = previous ? count - previous.elements.length : 0;
  const starts: number[] = [];
  const open: OpenComment[] = [];
  let state: OpenComment;
  if (previous) {
    const kept = lastStartAtOrBefore(previous.starts, head) + 1;
    for (let k = 0; k < kept; k++) {
      starts.push(previous.starts[k]);
      open.push(previous.open[k]);
    }
    state = openBefore(previous, head);
  }
  for (let e = head; e < count; e++) {
    if (previous && e >= count - tail && state === openBefore(previous, e - shift)) {
      for (let k = lastStartAtOrBefore(previous.starts, e - shift) + 1; k < previous.starts.length; k++) {
        starts.push(previous.starts[k] + shift);
        open.push(previous.open[k]);
      }
      break;
    }
    const next = openAfterElement((elements.at(e) as ScriptElement).text, state);
    if (next !== state) {
      starts.push(e + 1);
      open.push(next);
      state = next;
    }
  }
  return { elements, starts, open };
}

/** The pieces of a laid-out line of an element with that markup; `editing` when the caret is in the element. */
export function drawnPieces(line: LayoutLine, elementText: string, markup: ElementMarkup, editing: boolean): DrawnPiece[] {
  if (markup.pieces.length <= 1 && (markup.pieces[0]?.role ?? 'text') === 'text' && !markup.pieces[0]?.style) {
    return [{ text: line.text, look: 'text', role: 'text', style: 0 }];
  }
  const from = codePointSlice(elementText, 0, line.startOffset).length;
  const to = from + line.text.length;
  const pieces: DrawnPiece[] = [];
  for (const piece of markup.pieces) {
    const start = Math.max(from, piece.start);
    const end = Math.min(to, piece.end);
    if (end <= start) continue;
    const look = piece.role === 'text' ? 'text' : piece.role === 'mark' && markup.construct === 'centred' && !editing ? 'hidden' : 'dim';
    pieces.push({ text: elementText.slice(start, end), look, role: piece.role, style: piece.style });
  }
  return pieces.length > 0 ? pieces : [{ text: line.text, look: 'text', role: 'text', style: 0 }];
}
