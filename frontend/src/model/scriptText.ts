import { classifyLineList, type ClassifiedLine } from './classifyLines';
import { dropEmptyColumnSections, dropStrayMarkers, isColumnMarker } from './columns';
import { DocumentCursor } from './documentCursor';
import { blankLinesBetween, makeElement, type ElementKind, type ScriptElement } from './elements';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { stripSceneNumbers, withoutSceneNumberMark } from './sceneNumbers';
import { parseTitleLine, parseTitlePage } from './titlePage';
import { isTransitionLike } from './transitions';
import { isWhitespace, trimWhitespace } from './whitespace';

/**
 * The body of the stored script text: one line per element, a line break
 * between the lines of a speech block and a blank line between all others.
 *
 * Elements are written bare and read back by the line classifier, except
 * where the bare line would not read back as the element the user wrote:
 * - an action that reads as a transition, or whose text begins with a mark
 *   that forces a kind, is written after "!"; a transition that would not
 *   read as one, or that begins with such a mark, after "> "; a cue that
 *   begins with such a mark after "@"; a scene heading that begins with such
 *   a mark, or that would lose words to the printed-number stripping meant
 *   for other programs' files (EXT. ROUTE 66), after "." (a forced heading,
 *   which is read without that stripping);
 * - the written body is read back, and every element that the classifier
 *   reads as something else in its context (an action that reads as a
 *   heading or a cue, a cue that does not fit the cue shape, a heading the
 *   classifier does not accept, a first element that would make the body
 *   open with a title-page block) is written in its kind's forced form, until
 *   the body reads back as written.
 * Dialogue and parentheticals have no forcing mark: they read back as such
 * only inside a speech block, a parenthetical only as "(…)", and one that
 * begins with a mark reads back through that mark's rule. Empty elements are
 * lost, texts are trimmed, and every heading loses a trailing "#…#" mark.
 */

const { forcedAction, forcedTransition, forcedHeading, forcedCue } = rules.fountain;

/** True when the text opens with a mark the classifier reads as forcing a kind. */
function startsWithForcingMark(text: string): boolean {
  const first = text[0];
  if (first === forcedAction || first === forcedTransition || first === forcedCue) return true;
  return first === forcedHeading && text.length >= 2 && text[1] !== forcedHeading && !isWhitespace(text[1]);
}

/** True when the bare heading would read back with words taken for printed numbers. */
function losesWordsWhenBare(text: string): boolean {
  return stripSceneNumbers(text) !== withoutSceneNumberMark(text);
}

/** The element's forced form, which the classifier reads as its kind whatever the context; none where there is no such form. */
function forcedLine(kind: ElementKind, text: string): string | undefined {
  switch (kind) {
    case 'action':
      return forcedAction + text;
    case 'transition':
      return `${forcedTransition} ${text}`;
    case 'character':
      return forcedCue + text;
    case 'scene-heading':
      // A heading that begins with "." has no form that keeps that period.
      return text[0] === forcedHeading ? undefined : forcedHeading + text;
    default:
      return undefined;
  }
}

/**
 * The element's line in the body, on its own: its trimmed text, or its
 * forced form where the bare text would not read back as written whatever
 * stands around it. The empty text for an element that holds only whitespace.
 */
export function elementLine(element: ScriptElement): string {
  const text = trimWhitespace(element.text);
  if (text === '') return '';
  const marked = startsWithForcingMark(text);
  let force: boolean;
  switch (element.kind) {
    case 'action':
      force = marked || isTransitionLike(text);
      break;
    case 'transition':
      force = marked || !isTransitionLike(text);
      break;
    case 'character':
      force = marked;
      break;
    case 'scene-heading':
      force = marked || losesWordsWhenBare(text);
      break;
    default:
      force = false;
  }
  return (force && forcedLine(element.kind, text)) || text;
}

/** The body and the index of each element's line in it. */
function joinLines(elements: readonly ScriptElement[], lines: readonly string[]) {
  const lineIndexes = new Array<number>(elements.length);
  const parts = new Array<string>(elements.length);
  let lineIndex = 0;
  for (let i = 0; i < elements.length; i++) {
    const gap = i === 0 ? '' : blankLinesBetween(elements[i - 1].kind, elements[i].kind) === 0 ? '\n' : '\n\n';
    // An element text should hold no line break; one that does takes more lines.
    if (i > 0 && lines[i - 1].includes('\n')) lineIndex += lines[i - 1].split('\n').length - 1;
    lineIndex += gap.length;
    lineIndexes[i] = lineIndex;
    parts[i] = gap + lines[i];
  }
  return { body: parts.join(''), lineIndexes };
}

/** The indexes of the elements that the written body does not read back as written, in order. */
function misreadElements(elements: readonly ScriptElement[], body: string, lineIndexes: readonly number[]): number[] {
  const raw = body.split('\n');
  const classified = classifyLineList(raw);
  const misread: number[] = [];
  for (let i = 0; i < elements.length; i++) {
    const text = trimWhitespace(elements[i].text);
    if (text === '') continue;
    const read = elementOfLine(classified[lineIndexes[i]], raw[lineIndexes[i]]);
    // A marker is known by its text alone, whatever its kind.
    if (isColumnMarker(text) ? read?.text !== text : !sameElement(read, elements[i].kind, text)) misread.push(i);
  }
  return misread;
}

function sameElement(read: ScriptElement | undefined, kind: ElementKind, text: string): boolean {
  return read?.kind === kind && read.text === (kind === 'scene-heading' ? withoutSceneNumberMark(text) : text);
}

/** True when the body opens with a title-page block, which would take its first lines. */
function opensTitlePage(lines: readonly string[], body: string): boolean {
  return parseTitleLine(lines[0]) !== undefined && parseTitlePage(body).bodyStartLine > 0;
}

/**
 * The body text of an element list; the empty text for an empty list. It
 * reads back as the same elements wherever the text form can say so, and it
 * never opens with a title-page block, so `withTitlePage` keeps it whole.
 */
export function bodyFromElements(elements: readonly ScriptElement[]): string {
  if (elements.length === 0) return '';
  const lines = elements.map(elementLine);
  const force = (i: number, kind: ElementKind) => {
    const forced = forcedLine(kind, trimWhitespace(elements[i].text));
    if (forced === undefined || forced === lines[i]) return false;
    lines[i] = forced;
    return true;
  };
  // Each round writes at least one more element in its forced form and none
  // goes back, so this ends; a forced form changes its neighbours' context,
  // which is why the body is read again after each round.
  for (;;) {
    const { body, lineIndexes } = joinLines(elements, lines);
    let changed = false;
    for (const i of misreadElements(elements, body, lineIndexes)) changed = force(i, elements[i].kind) || changed;
    // A first dialogue line has no forced form; as an action it keeps its text.
    if (!changed && opensTitlePage(lines, body)) changed = force(0, elements[0].kind) || force(0, 'action');
    if (!changed) return body;
  }
}

/** True when the classifier took this line for a heading by its forcing "." (see its rule). */
function isForcedHeadingLine(line: string): boolean {
  const content = trimWhitespace(line);
  return content[0] === forcedHeading && startsWithForcingMark(content);
}

/**
 * The text of a line that the classifier read as a scene heading, as the
 * body reading gives it: a forced heading (".…") as written, a bare heading
 * without its printed numbers and revision marks; both without a trailing
 * "#…#" mark. `rawLine` is the line as it stands in the text.
 */
export function headingTextOfLine(line: ClassifiedLine, rawLine: string): string {
  if (isForcedHeadingLine(rawLine)) return trimWhitespace(withoutSceneNumberMark(line.text));
  return stripSceneNumbers(line.text);
}

/** The element that one classified line gives; none for a blank line. */
function elementOfLine(line: ClassifiedLine, raw: string): ScriptElement | undefined {
  if (line.type === 'blank') return undefined;
  const text = line.type === 'scene-heading' ? headingTextOfLine(line, raw) : trimWhitespace(line.text);
  return makeElement(line.type, text);
}

/**
 * The elements of a body text, one per non-blank line, of the kind the line
 * classifier gives it, with trimmed texts. A bare heading loses its printed
 * scene numbers and revision marks; every heading loses a trailing "#…#"
 * scene-number mark. Stray column markers and sections with both columns
 * empty are dropped. Never empty: a body without elements gives one empty
 * scene heading.
 */
export function elementsFromBody(body: string): ScriptElement[] {
  const raw = body.split('\n');
  const classified = classifyLineList(raw);
  const elements: ScriptElement[] = [];
  for (let i = 0; i < classified.length; i++) {
    if (classified[i].type === 'blank') continue;
    const element = elementOfLine(classified[i], raw[i]);
    if (element) elements.push(element);
  }
  const repaired = dropEmptyColumnSections(dropStrayMarkers(elements));
  return repaired.length > 0 ? repaired : [makeElement('scene-heading', '')];
}

/** A cursor over the elements of a body text, caret at the start of the first element, nothing selected. */
export function cursorFromBody(body: string): DocumentCursor {
  return DocumentCursor.fromDocument(elementsFromBody(body));
}

/** The body text of the cursor's document. */
export function bodyFromCursor(cursor: DocumentCursor): string {
  return bodyFromElements(cursor.elements);
}
