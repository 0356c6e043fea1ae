import { isColumnMarker } from '../model/columns';
import { makeElement, type ScriptElement } from '../model/elements';
import { isNonPrinting, markupOfElements, type ElementMarkup, type LineConstruct } from '../model/markup';
import { trimWhitespace } from '../model/whitespace';

/**
 * A script as it goes onto paper: the elements that print, each with its
 * text less boneyard and notes, and the style of each of its UTF-16 units.
 * Marks stay in the text, flagged `printMark`, so that paper wraps and pages
 * the lines as the writing surface shows them; they are left out when the
 * lines are printed. Sections and synopses, and elements wholly in boneyard
 * or notes, are left out; a page break stays, so that the pagination breaks
 * the page there, and prints nothing.
 */

/** Style bit of a unit that is a mark: laid out, never printed. */
export const printMark = 8;
export interface PrintedScript {
  readonly elements: ScriptElement[];
  /** Per element: the style bits (bold, italic, underline, `printMark`) of each UTF-16 unit of its text; a unit past the end is plain. */
  readonly styles: readonly Uint8Array[];
  /** Per element: its whole-element construct, if any. */
  readonly constructs: readonly (LineConstruct | undefined)[];
  /** Per element: the index of the element it prints, in the list it was made from. */
  readonly source: readonly number[];
}

const plainStyles = new Uint8Array(0);

/** What of the elements prints. */
export function printedScript(elements: readonly ScriptElement[]): PrintedScript {
  const markup = markupOfElements(elements);
  const printed: ScriptElement[] = [];
  const styles: Uint8Array[] = [];
  const constructs: (LineConstruct | undefined)[] = [];
  const source: number[] = [];
  elements.forEach((element, e) => {
    const { construct, pieces } = markup[e];
    if (isColumnMarker(element.text) || construct === 'page-break') {
      printed.push(element);
      styles.push(new Uint8Array(element.text.length));
      constructs.push(construct);
      source.push(e);
      return;
    }
    if (isNonPrinting(pieces, construct)) return;
    if (pieces.length === 1 && pieces[0].role === 'text' && pieces[0].style === 0 && construct === undefined) {
      // Plain text prints as it is; a style that is never read past the text's end answers 0.
      printed.push(element);
      styles.push(plainStyles);
      constructs.push(undefined);
      source.push(e);
      return;
    }
    const text = withoutHidden(element.text, markup[e]);
    // A dual cue's final "^" goes, so that the cue is centred as it prints.
    if (element.kind === 'character') dropFinalMarks(text);
    printed.push(text.text === element.text ? element : makeElement(element.kind, text.text));
    styles.push(text.styles);
    constructs.push(construct);
    source.push(e);
  });
  return { elements: printed, styles, constructs, source };
}

/** The text less its hidden stretches, trimmed, with the style of each unit (marks flagged). */
function dropFinalMarks(text: { text: string; styles: Uint8Array }): void {
  let end = text.text.length;
  while (end > 0 && text.styles[end - 1] & printMark) end--;
  if (end === text.text.length) return;
  text.text = text.text.slice(0, end).trimEnd();
  text.styles = text.styles.slice(0, text.text.length);
}

function withoutHidden(text: string, markup: ElementMarkup): { text: string; styles: Uint8Array } {
  let out = '';
  const styles: number[] = [];
  let afterHidden = false;
  for (const piece of markup.pieces) {
    if (piece.role === 'hidden') {
      afterHidden = true;
      continue;
    }
    // Text left out between two spaces leaves one of them.
    const start = afterHidden && out.endsWith(' ') && text[piece.start] === ' ' ? piece.start + 1 : piece.start;
    afterHidden = false;
    out += text.slice(start, piece.end);
    const style = piece.role === 'mark' ? printMark : piece.style;
    for (let i = start; i < piece.end; i++) styles.push(style);
  }
  const trimmed = trimWhitespace(out);
  const from = trimmed === '' ? 0 : out.indexOf(trimmed);
  return { text: trimmed, styles: Uint8Array.from(styles.slice(from, from + trimmed.length)) };
}
