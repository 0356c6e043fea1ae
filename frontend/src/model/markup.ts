import { isColumnMarker } from './columns';
import type { ElementKind, ScriptElement } from './elements';
import { sceneNumberMarkOf } from './sceneNumbers';
import { trimWhitespace, trimWhitespaceStart } from './whitespace';

/**
 * What the text of an element means beyond its kind, as Fountain writes it:
 * the marks and non-printing stretches that stay in the text as the writer
 * wrote them, read here into styled pieces for the sheet, the PDF and FDX.
 *
 * - Whole lines that never print: sections ("# Act"), synopses ("= …").
 * - Stretches that never print, on a line or across lines: boneyard
 *   ("/* … *\/", other than the column markers) and notes ("[[ … ]]").
 * - A page break ("===", three or more "="): prints nothing and starts a page.
 * - Centred action ("> … <"), lyrics ("~…", in italics), a dual cue's final "^".
 * - A scene heading's trailing "#…#" scene number, which stands in the
 *   margins beside the heading rather than in it.
 * - Emphasis: "*italic*", "**bold**", "***bold italic***", "_underline_";
 *   a backslash before "*" or "_" keeps it a literal character.
 * Marks are the characters that only say how the rest looks; they take their
 * place on the sheet (dimmed) and are left out of print.
 */

/** Style bits of a piece of text. */
export const bold = 1;
export const italic = 2;
export const underline = 4;

/** What one stretch of an element's text is. */
export type PieceRole = 'text' | 'mark' | 'hidden';

/** One stretch of an element's text: [start, end) in UTF-16 units. */
export interface MarkupPiece {
  readonly start: number;
  readonly end: number;
  /** "text" prints; "mark" only says how the text looks; "hidden" is boneyard, a note, a section or a synopsis. */
  readonly role: PieceRole;
  /** Sum of `bold`, `italic` and `underline`. */
  readonly style: number;
}

/** A construct that takes the whole element. */
export type LineConstruct = 'section' | 'synopsis' | 'page-break' | 'centred' | 'lyrics';

/** An open stretch that runs on into the next element: a note, or boneyard that many levels deep. */
export type OpenComment = 'note' | number | undefined;

const pageBreakLine = /^={3,}$/;

/** True for the text of a page break: three or more "=" and nothing else. */
export function isPageBreakText(text: string): boolean {
  return pageBreakLine.test(trimWhitespace(text));
}

/** True for centred text: "> … <" with a final "<" that is not escaped. */
export function isCentredText(text: string): boolean {
  const t = trimWhitespace(text);
  return t.length >= 2 && t[0] === '>' && t.endsWith('<') && !t.endsWith('\\<');
}

/** The whole-element construct of an element, or none. */
export function lineConstructOf(kind: ElementKind, text: string): LineConstruct | undefined {
  const t = trimWhitespace(text);
  if (t === '') return undefined;
  if (kind === 'action') {
    if (pageBreakLine.test(t)) return 'page-break';
    if (t[0] === '#') return 'section';
    if (t[0] === '=') return 'synopsis';
    if (isCentredText(t)) return 'centred';
  }
  if ((kind === 'action' || kind === 'dialogue') && t[0] === '~') return 'lyrics';
  return undefined;
}

/** True for an element that prints nothing at all: a section, a synopsis, or text wholly in boneyard or notes. */
export function isNonPrinting(pieces: readonly MarkupPiece[], construct: LineConstruct | undefined): boolean {
  if (construct === 'section' || construct === 'synopsis') return true;
  let hidden = false;
  for (const piece of pieces) {
    if (piece.role === 'hidden') hidden = true;
    else if (piece.role === 'text') return false;
  }
  return hidden;
}

/** The markup of one element's text, given what stands open from the elements before it. */
export interface ElementMarkup {
  readonly construct: LineConstruct | undefined;
  /** Pieces in order, covering the whole text. */
  readonly pieces: readonly MarkupPiece[];
  /** What stays open at the end of the text. */
  readonly endsIn: OpenComment;
}

/** The characters that can begin or end a construct or a mark; a text without them is plain. */
const markupCharacters = /[*_/[\]#=>~^\\<]/;

const roleText = 0;
const roleMark = 1;
const roleHidden = 2;

/** The markup of an element's text; `startsIn` is what the elements before it left open. */
export function elementMarkup(kind: ElementKind, text: string, startsIn: OpenComment = undefined): ElementMarkup {
  const n = text.length;
  // Most lines hold no character that any construct begins or ends with.
  if (startsIn === undefined && !markupCharacters.test(text)) return { construct: undefined, pieces: [{ start: 0, end: n, role: 'text', style: 0 }], endsIn: undefined };
  const roles = new Uint8Array(n);
  const styles = new Uint8Array(n);
  // Column markers look like boneyard but are the program's own structure.
  if (isColumnMarker(text)) return { construct: undefined, pieces: piecesOf(roles, styles, n), endsIn: startsIn };
  const endsIn = markComments(text, roles, startsIn);
  const construct = startsIn ? undefined : lineConstructOf(kind, text);
  const lead = n - text.trimStart().length;
  const tail = text.trimEnd().length;
  if (construct === 'section' || construct === 'synopsis') roles.fill(roleHidden, 0, n);
  else if (construct === 'page-break') roles.fill(roleMark, 0, n);
  else {
    if (construct === 'centred') {
      markRun(roles, lead, lead + 1);
      markRun(roles, tail - 1, tail);
    } else if (construct === 'lyrics') {
      markRun(roles, lead, lead + 1);
      styles.fill(italic, lead + 1, tail);
    } else if (kind === 'character' && text.trimEnd().endsWith('^')) {
      markRun(roles, tail - 1, tail);
    } else if (kind === 'scene-heading') {
      const mark = sceneNumberMarkOf(text);
      if (mark) markRun(roles, mark.start + (text.length - mark.start - trimWhitespaceStart(text.slice(mark.start)).length), tail);
    }
    markEmphasis(text, roles, styles);
  }
  return { construct, pieces: piecesOf(roles, styles, n), endsIn };
}

function markRun(roles: Uint8Array, from: number, to: number): void {
  for (let i = Math.max(0, from); i < to; i++) if (roles[i] === roleText) roles[i] = roleMark;
}

/** What stays open at the end of a line of text, given what was open before it. */
export function commentOpenAfter(text: string, startsIn: OpenComment): OpenComment {
  return markComments(text, undefined, startsIn);
}

/** Marks boneyard and notes as hidden (when `roles` is given); answers what stays open at the end. Boneyard nests. */
function markComments(text: string, roles: Uint8Array | undefined, startsIn: OpenComment): OpenComment {
  let open = startsIn;
  let from = 0;
  let i = 0;
  const n = text.length;
  while (i < n) {
    if (open === 'note') {
      const close = text.indexOf(']]', i);
      const end = close < 0 ? n : close + 2;
      roles?.fill(roleHidden, from, end);
      if (close < 0) return open;
      open = undefined;
      i = end;
      continue;
    }
    if (open !== undefined) {
      const close = text.indexOf('*/', i);
      const nested = text.indexOf('/*', i);
      if (nested >= 0 && (close < 0 || nested < close)) {
        open += 1;
        i = nested + 2;
        continue;
      }
      const end = close < 0 ? n : close + 2;
      if (close < 0 || open > 1) {
        if (close >= 0) open -= 1;
        i = end;
        if (close < 0) {
          roles?.fill(roleHidden, from, n);
          return open;
        }
        continue;
      }
      roles?.fill(roleHidden, from, end);
      open = undefined;
      i = end;
      continue;
    }
    const bone = text.indexOf('/*', i);
    const note = text.indexOf('[[', i);
    if (bone < 0 && note < 0) break;
    if (bone >= 0 && (note < 0 || bone < note)) {
      open = 1;
      from = bone;
      i = bone + 2;
    } else {
      open = 'note';
      from = note;
      i = note + 2;
    }
  }
  // Opened on this line and still open at its end.
  if (open !== undefined) roles?.fill(roleHidden, from, n);
  return open;
}

const emphasisRules: readonly [RegExp, number, number][] = [
  [/\*\*\*(?=[^\s*])(.+?)(?<=[^\s*\\])\*\*\*/g, 3, bold | italic],
  [/\*\*(?=[^\s*])(.+?)(?<=[^\s*\\])\*\*/g, 2, bold],
  [/\*(?=[^\s*])(.+?)(?<=[^\s*\\])\*/g, 1, italic],
  [/_(?=[^\s_])(.+?)(?<=[^\s_\\])_/g, 1, underline],
];

/**
 * Marks emphasis on the printing stretches: each pair of delimiters becomes
 * marks and the text between them takes the style. Hidden stretches and
 * escaped delimiters take no part; the escaping backslash is a mark.
 */
function markEmphasis(text: string, roles: Uint8Array, styles: Uint8Array): void {
  if (text.indexOf('*') < 0 && text.indexOf('_') < 0) return;
  // A working copy where what cannot pair is blanked out: hidden text and escaped delimiters.
  const chars = text.split('');
  for (let i = 0; i < chars.length; i++) {
    if (roles[i] !== roleText) chars[i] = '\u0000';
    else if (chars[i] === '\\' && (text[i + 1] === '*' || text[i + 1] === '_') && roles[i + 1] === roleText) {
      roles[i] = roleMark;
      chars[i] = '\u0000';
      chars[i + 1] = '\u0001';
      i++;
    }
  }
  for (const [pattern, width, style] of emphasisRules) {
    const work = chars.join('');
    pattern.lastIndex = 0;
    for (let m = pattern.exec(work); m; m = pattern.exec(work)) {
      const start = m.index;
      const end = start + m[0].length;
      // A pair must lie in one printing stretch, not across a note.
      if (m[0].includes('\u0000\u0000')) continue;
      for (let i = start; i < start + width; i++) (roles[i] = roleMark), (chars[i] = '\u0001');
      for (let i = end - width; i < end; i++) (roles[i] = roleMark), (chars[i] = '\u0001');
      for (let i = start + width; i < end - width; i++) styles[i] |= style;
    }
  }
}

function piecesOf(roles: Uint8Array, styles: Uint8Array, n: number): MarkupPiece[] {
  const pieces: MarkupPiece[] = [];
  const names: PieceRole[] = ['text', 'mark', 'hidden'];
  let start = 0;
  for (let i = 1; i <= n; i++) {
    if (i === n || roles[i] !== roles[start] || styles[i] !== styles[start]) {
      pieces.push({ start, end: i, role: names[roles[start]], style: roles[start] === roleText ? styles[start] : 0 });
      start = i;
    }
  }
  return pieces;
}

/**
 * What each element of a list begins inside: boneyard or a note opened by an
 * element before it and not yet closed (or, for a list that continues
 * another, by the other before it: `startsIn`). Column markers neither open
 * nor close.
 */
export function openCommentsBefore(elements: readonly ScriptElement[], startsIn: OpenComment = undefined): OpenComment[] {
  const result = new Array<OpenComment>(elements.length);
  let open: OpenComment = startsIn;
  for (let e = 0; e < elements.length; e++) {
    result[e] = open;
    open = openAfterElement(elements[e].text, open);
  }
  return result;
}

/** What stays open after an element of that text, given what it begins inside; a column marker changes nothing. */
export function openAfterElement(text: string, open: OpenComment): OpenComment {
  // Most texts are passed over without reading them through.
  if (open === undefined && text.indexOf('/*') < 0 && text.indexOf('[[') < 0) return open;
  if (typeof open === 'number' && text.indexOf('*/') < 0 && text.indexOf('/*') < 0) return open;
  if (open === 'note' && text.indexOf(']]') < 0) return open;
  if (isColumnMarker(text)) return open;
  return markComments(text, undefined, open);
}

/** The markup of every element of a list, each with what the elements before it left open. */
export function markupOfElements(elements: readonly ScriptElement[]): ElementMarkup[] {
  const open = openCommentsBefore(elements);
  return elements.map((element, e) => elementMarkup(element.kind, element.text, open[e]));
}
