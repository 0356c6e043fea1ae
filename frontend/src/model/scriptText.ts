import { classifyLines } from './classifyLines';
import { dropEmptyColumnSections, dropStrayMarkers } from './columns';
import { blankLinesBetween, makeElement, type ScriptElement } from './elements';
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
 * where a bare line would read back as something else in a way the user
 * did not write:
 * - an action that reads as a transition, or whose text begins with a mark
 *   that forces a kind, is written after "!";
 * - a transition that would not read as one, or that begins with such a
 *   mark, after "> ";
 * - a cue that begins with such a mark after "@";
 * - a scene heading that begins with such a mark, or that would lose words
 *   to the printed-number stripping of other programs' files (EXT. ROUTE 66),
 *   after "." (a forced heading, which is read without that stripping);
 * - a first element whose line would make the body open with a title-page
 *   block is written in its kind's forced form, so the body never loses its
 *   first lines to the title page.
 * Dialogue and parentheticals have no forcing mark: one that begins with a
 * mark reads back through that mark's rule.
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

function forcedLine(kind: ScriptElement['kind'], text: string): string {
  switch (kind) {
    case 'transition':
      return `${forcedTransition} ${text}`;
    case 'character':
      return forcedCue + text;
    case 'scene-heading':
      return forcedHeading + text;
    default:
      return forcedAction + text;
  }
}

/**
 * The element's line in the body, on its own: its trimmed text, or its
 * forced form where the bare text would not read back as written. The
 * empty text for an element that holds only whitespace.
 */
export function elementLine(element: ScriptElement): string {
  const text = trimWhitespace(element.text);
  if (text === '') return '';
  const marked = startsWithForcingMark(text);
  switch (element.kind) {
    case 'action':
      return marked || isTransitionLike(text) ? forcedLine('action', text) : text;
    case 'transition':
      return marked || !isTransitionLike(text) ? forcedLine('transition', text) : text;
    case 'character':
      return marked ? forcedLine('character', text) : text;
    case 'scene-heading':
      // A heading that begins with "." followed by a character has no form
      // that keeps that period; it is written bare.
      if (text[0] === forcedHeading) return text;
      return marked || losesWordsWhenBare(text) ? forcedLine('scene-heading', text) : text;
    default:
      return text;
  }
}

function joinLines(elements: readonly ScriptElement[], lines: readonly string[]): string {
  let body = lines[0];
  for (let i = 1; i < elements.length; i++) {
    body += blankLinesBetween(elements[i - 1].kind, elements[i].kind) === 0 ? '\n' : '\n\n';
    body += lines[i];
  }
  return body;
}

/**
 * The body text of an element list; the empty text for an empty list. The
 * text never opens with a title-page block, so `withTitlePage` keeps it whole.
 */
export function bodyFromElements(elements: readonly ScriptElement[]): string {
  if (elements.length === 0) return '';
  const lines = elements.map(elementLine);
  const body = joinLines(elements, lines);
  if (!parseTitleLine(lines[0]) || parseTitlePage(body).bodyStartLine === 0) return body;
  lines[0] = forcedLine(elements[0].kind, trimWhitespace(elements[0].text));
  return joinLines(elements, lines);
}

/** True when the classifier took this line for a heading by its forcing "." (see its rule). */
function isForcedHeadingLine(line: string): boolean {
  const content = trimWhitespace(line);
  return content[0] === forcedHeading && startsWithForcingMark(content);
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
  const elements: ScriptElement[] = [];
  classifyLines(body).forEach((line, i) => {
    if (line.type === 'blank') return;
    let text: string;
    if (line.type !== 'scene-heading') text = trimWhitespace(line.text);
    else if (isForcedHeadingLine(raw[i])) text = trimWhitespace(withoutSceneNumberMark(line.text));
    else text = stripSceneNumbers(line.text);
    elements.push(makeElement(line.type, text));
  });
  const repaired = dropEmptyColumnSections(dropStrayMarkers(elements));
  return repaired.length > 0 ? repaired : [makeElement('scene-heading', '')];
}
