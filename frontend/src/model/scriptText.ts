import { dialogueEscape, isForcedHeading, lineClassifier, mayOpenCommentIn, type ClassifiedLine } from './classifyLines';
import { isColumnMarker, markerOf, mayHoldColumnMarkers, repairColumnSections, type ColumnMarker } from './columns';
import { dualCuesFromSections, sectionsFromDualCues } from './dualCues';
import { blankLinesBetween, makeElement, type ElementKind, type LineType, type ScriptElement } from './elements';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { withoutPrintedNumbers } from './sceneNumbers';
import { isCentredText, openCommentsBefore, type OpenComment } from './markup';
import { parseTitleLine, parseTitlePage } from './titlePage';
import type { HeadingMatch } from './recognisers';
import { isTransitionLike } from './transitions';
import { mayHoldLineToTrim, trimWhitespace } from './whitespace';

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
 * Dialogue and parentheticals read back as such only inside a speech block:
 * a dialogue line that begins with a mark, reads as "(…)" or would read as
 * another kind there is written after "\\"; a parenthetical typed without
 * its brackets is written with them. Empty elements are lost and texts are
 * trimmed; a heading keeps its trailing "#…#" scene-number mark as written.
 *
 * Fountain's other constructs stay in the element texts as written (see
 * markup.ts): centred text keeps its "> … <", lines inside boneyard or a
 * note that runs over lines are actions written as they are, and a "^"
 * speech after another speech reads as a column section of the two, which is
 * written back in the "^" form while it keeps that shape.
 */

const { forcedAction, forcedTransition, forcedHeading, forcedCue, centeredEnd } = rules.fountain;

/** True when the text opens with a mark the classifier reads as forcing a kind. */
function startsWithForcingMark(text: string): boolean {
  const first = text[0];
  if (first === forcedAction || first === forcedTransition || first === forcedCue) return true;
  return first === forcedHeading && isForcedHeading(text);
}

/** True when the bare heading would read back with words taken for printed numbers. */
function losesWordsWhenBare(text: string): boolean {
  return withoutPrintedNumbers(text) !== text;
}

/** The element's forced form, which the classifier reads as its kind whatever the context; none where there is no such form. */
function forcedLine(kind: ElementKind, text: string): string | undefined {
  switch (kind) {
    case 'action':
      return forcedAction + text;
    case 'transition':
      // A final "<" would make the line centred text; escaped, it stays the transition's.
      return `${forcedTransition} ${text.endsWith(centeredEnd) ? `${text.slice(0, -1)}${dialogueEscape}${centeredEnd}` : text}`;
    case 'character':
      return forcedCue + text;
    case 'scene-heading':
      // A heading that begins with ".." or ". " has no form that keeps its periods.
      return isForcedHeading(forcedHeading + text) ? forcedHeading + text : undefined;
    case 'dialogue':
      return dialogueEscape + text;
    case 'parenthetical':
      // A parenthetical is known by its brackets; one typed without them gets them.
      return bracketed(text);
    default:
      return undefined;
  }
}

function bracketed(text: string): string {
  return `${text.startsWith('(') ? '' : '('}${text}${text.endsWith(')') ? '' : ')'}`;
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
      // Centred text ("> … <") is written as it is and read back as centred action.
      force = (marked || isTransitionLike(text)) && !isCentredText(text);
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
    case 'dialogue':
      force = marked || text[0] === dialogueEscape || (text[0] === '(' && text.endsWith(')'));
      break;
    case 'parenthetical':
      force = !(text[0] === '(' && text.endsWith(')'));
      break;
    default:
      force = false;
  }
  return (force && forcedLine(element.kind, text)) || text;
}

/** The body and the index of each element's line in it. */
function joinLines(elements: readonly ScriptElement[], lines: readonly string[]) {
  const lineIndexes = new Array<number>(elements.length);
  let body = '';
  let lineIndex = 0;
  for (let i = 0; i < elements.length; i++) {
    const gap = i === 0 ? '' : blankLinesBetween(elements[i - 1].kind, elements[i].kind) === 0 ? '\n' : '\n\n';
    // An element text should hold no line break; one that does takes more lines.
    if (i > 0 && lines[i - 1].includes('\n')) lineIndex += lines[i - 1].split('\n').length - 1;
    lineIndex += gap.length;
    lineIndexes[i] = lineIndex;
    body += gap + lines[i];
  }
  return { body, lineIndexes };
}

/** The indexes of the elements that the written body does not read back as written, in order. */
function misreadElements(elements: readonly ScriptElement[], body: string, lineIndexes: readonly number[]): number[] {
  const raw = body.split('\n');
  // The lines are read in order up to each element's own; no record of a classified line is built.
  const classifier = lineClassifier(raw);
  const misread: number[] = [];
  let next = 0;
  for (let i = 0; i < elements.length; i++) {
    const at = lineIndexes[i];
    while (next < at) classifier.read(next++);
    const type = classifier.read(next++);
    if (misreadAs(elements[i], type, classifier.text(), raw[at])) misread.push(i);
  }
  return misread;
}

/** True when the element's line, classified in its place in the body as `line` and standing there as `raw`, reads back as another element. */
export function isMisread(element: ScriptElement, line: ClassifiedLine, raw: string): boolean {
  return misreadAs(element, line.type, line.text, raw);
}

/** `isMisread` of a line the classifier read as `type`, with `lineText` as its text. */
function misreadAs(element: ScriptElement, type: LineType, lineText: string, raw: string): boolean {
  const text = trimWhitespace(element.text);
  if (text === '') return false;
  // The text of the element the line gives; none for a blank line.
  const read = type === 'blank' ? undefined : elementText(type, lineText, raw);
  // A marker is known by its text alone, whatever its kind.
  if (isColumnMarker(text)) return read !== text;
  return !(type === element.kind && read === (element.kind === 'parenthetical' ? bracketed(text) : text));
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
export function bodyFromElements(written: readonly ScriptElement[]): string {
  if (written.length === 0) return '';
  const { elements, commented } = writtenElements(written);
  let body = '';
  return settleBody(elements, commented, elements.map((element, i) => baseLine(element, commented[i])), {
    misread(lines) {
      const joined = joinLines(elements, lines);
      body = joined.body;
      return misreadElements(elements, body, joined.lineIndexes);
    },
    body: () => body,
    opening: () => body,
  });
}

/**
 * The elements as the body writes them, and which of them stand inside
 * boneyard or a note that an element before them opened (as `commentsOf`
 * answers it for a list, `openCommentsBefore` unless a caller knows better).
 */
export function writtenElements(
  written: readonly ScriptElement[],
  commentsOf: (elements: readonly ScriptElement[]) => readonly OpenComment[] = openCommentsBefore,
): { elements: readonly ScriptElement[]; commented: readonly OpenComment[] } {
  const before = commentsOf(written);
  // A dual-dialogue section that has the shape of the "^" form is written in it.
  const elements = dualCuesFromSections(written, before);
  // Boneyard and notes that run over several lines keep those lines as written.
  return { elements, commented: elements === written ? before : commentsOf(elements) };
}

/** An element's line before its context is read: inside boneyard or a note its text as written, else `elementLine`. */
export function baseLine(element: ScriptElement, commented: OpenComment): string {
  return commented ? trimWhitespace(element.text) : elementLine(element);
}

/** How the lines of a body read back, as `settleBody` asks it. */
export interface BodyReading {
  /**
   * The indexes of the elements whose lines do not read back as written, in
   * order; `changed` lists the elements whose lines changed since the last
   * call, undefined at the first.
   */
  misread(lines: readonly string[], changed: readonly number[] | undefined): readonly number[];
  /** The body of the lines last read. */
  body(lines: readonly string[]): string;
  /** The same body, or a start of it that runs at least through its first blank line: what a title-page block would take. */
  opening(lines: readonly string[]): string;
}

/**
 * The body of the elements from their base lines: every element that the
 * reading says reads back as something else is written in its kind's forced
 * form, round by round, until the body reads back as written.
 */
export function settleBody(
  elements: readonly ScriptElement[],
  commented: readonly OpenComment[],
  lines: string[],
  reading: BodyReading,
): string {
  const force = (i: number, kind: ElementKind) => {
    if (commented[i]) return false;
    // Speech with no speech before it has no cue to read it as such; as an action it keeps its text.
    const speechBefore = i > 0 && (elements[i - 1].kind === 'character' || isSpeechLine(elements[i - 1].kind));
    const forced = forcedLine(isSpeechLine(kind) && !speechBefore ? 'action' : kind, trimWhitespace(elements[i].text));
    if (forced === undefined || forced === lines[i]) return false;
    lines[i] = forced;
    return true;
  };
  // Each round writes at least one more element in its forced form and none
  // goes back, so this ends; a forced form changes its neighbours' context,
  // which is why the body is read again after each round.
  let changed: number[] | undefined;
  for (;;) {
    // Speech lines are read in the context their cue gives them, so they are
    // forced only once everything else reads as written.
    const misread = reading.misread(lines, changed).filter((i) => !commented[i]);
    changed = [];
    const others = misread.filter((i) => !isSpeechLine(elements[i].kind));
    for (const i of others.length > 0 ? others : misread) if (force(i, elements[i].kind)) changed.push(i);
    // A first speech line has no cue to stand after; as an action it keeps its text.
    if (changed.length === 0 && opensTitlePage(lines, reading.opening(lines))) {
      if ((!isSpeechLine(elements[0].kind) && force(0, elements[0].kind)) || force(0, 'action')) changed.push(0);
    }
    if (changed.length === 0) return reading.body(lines);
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
 * without its printed numbers and revision marks; both keep a trailing
 * "#…#" mark. `rawLine` is the line as it stands in the text.
 */
export function headingTextOfLine(line: ClassifiedLine, rawLine: string): string {
  return headingText(line.text, rawLine);
}

/** `headingTextOfLine`; `shape` is the trimmed text's heading shape where the classifier read it. */
function headingText(text: string, rawLine: string, shape?: HeadingMatch): string {
  if (isForcedHeadingLine(rawLine)) return trimWhitespace(text);
  return withoutPrintedNumbers(text, shape);
}

/** The text of the element that a classified line of that type and text gives; `raw` is the line as it stands. */
function elementText(type: ElementKind, text: string, raw: string, shape?: HeadingMatch): string {
  return type === 'scene-heading' ? headingText(text, raw, shape) : trimWhitespace(text);
}

const dualCueMark = rules.fountain.dualCue;

/**
 * The elements of a body text, one per non-blank line that holds text, of
 * the kind the line classifier gives it, with trimmed texts. A bare heading loses its printed
 * scene numbers and revision marks; a trailing "#…#" scene-number mark
 * stays. Stray column markers and sections with both columns
 * empty are dropped. Never empty: a body without elements gives one empty
 * scene heading.
 */
export function elementsFromBody(body: string): ScriptElement[] {
  const raw = body.split('\n');
  // Each line is read into its element as it is classified; no record of the classified line is built.
  // Most bodies hold no line to trim: the lines then serve as their own trimmed forms.
  const classifier = lineClassifier(raw, { opensNoComment: !mayOpenCommentIn(body) }, mayHoldLineToTrim(body) ? undefined : raw);
  // A line gives at most one element: the list is made once at its largest and cut to
  // what was made, rather than grown, which copies it each time it fills.
  const elements: ScriptElement[] = new Array(raw.length);
  let made = 0;
  // The column markers among the elements, noted as they are made where the body may hold any.
  const markerIndexes: number[] | undefined = mayHoldColumnMarkers(body) ? [] : undefined;
  const markerKinds: ColumnMarker[] = [];
  let inSpeech = false;
  // Only a cue ending in "^" can pair two speeches; most scripts hold none.
  let pairsSpeeches = false;
  for (let i = 0; i < raw.length; i++) {
    const type = classifier.read(i);
    if (type === 'blank') continue;
    const text = type === 'scene-heading' ? headingText(classifier.text(), raw[i], classifier.heading()) : classifier.trimmedText();
    // A line of only a mark ("!", ">", "@") holds no text; written back it would be a blank line.
    if (text === '') continue;
    // Speech whose cue held no text has no cue left to follow: it reads as the action it shows.
    const speechLine = type === 'dialogue' || type === 'parenthetical';
    const kind: ElementKind = speechLine && !inSpeech ? 'action' : type;
    if (markerIndexes && text.charCodeAt(0) === 0x2f /* / */) {
      const marker = markerOf(text);
      if (marker) {
        markerIndexes.push(made);
        markerKinds.push(marker);
      }
    }
    elements[made++] = makeElement(kind, text);
    inSpeech = kind === 'character' || (speechLine && inSpeech);
    if (kind === 'character' && text.endsWith(dualCueMark)) pairsSpeeches = true;
  }
  elements.length = made;
  // Sections are made by their markers, written in the body or made from "^" cues.
  const sectioned = pairsSpeeches ? sectionsFromDualCues(elements) : elements;
  let repaired = sectioned;
  if (pairsSpeeches) repaired = repairColumnSections(sectioned);
  else if (markerIndexes) repaired = repairColumnSections(sectioned, { indexes: markerIndexes, markers: markerKinds });
  return repaired.length > 0 ? repaired : [makeElement('scene-heading', '')];
}

function isSpeechLine(kind: ElementKind): boolean {
  return kind === 'dialogue' || kind === 'parenthetical';
}

