import { codePointSlice } from '../../model/codePoints';
import type { ScriptElement } from '../../model/elements';
import { elementMarkup, openCommentsBefore, type ElementMarkup, type OpenComment, type PieceRole } from '../../model/markup';
import type { LayoutLine } from './gridLayout';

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

/** A reader of the elements' markup that keeps what it read for elements that did not change. */
export interface MarkupReader {
  /** The markup of every element of the list, read lazily, element by element. */
  of(elements: readonly ScriptElement[]): (index: number) => ElementMarkup;
}

/** A new reader; the editor keeps one for its lifetime. */
export function createMarkupReader(): MarkupReader {
  const cache = new WeakMap<ScriptElement, { startsIn: OpenComment; markup: ElementMarkup }>();
  let lastList: readonly ScriptElement[] | undefined;
  let lastOpen: OpenComment[] = [];
  return {
    of(elements) {
      if (elements !== lastList) {
        lastList = elements;
        lastOpen = openCommentsBefore(elements);
      }
      const open = lastOpen;
      return (index) => {
        const element = elements[index];
        const startsIn = open[index];
        const entry = cache.get(element);
        if (entry && entry.startsIn === startsIn) return entry.markup;
        const markup = elementMarkup(element.kind, element.text, startsIn);
        cache.set(element, { startsIn, markup });
        return markup;
      };
    },
  };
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
