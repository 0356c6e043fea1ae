import { isColumnMarker } from './columns';
import { isCue } from './cue';
import type { LineType } from './elements';
import { commentOpenAfter, type OpenComment } from './markup';
import { couldOpenHeadingFrom } from './headingOpening';
import { hasMidLineHeadingMarker, headingIdentity, recognizeSceneHeading, type HeadingMatch } from './recognisers';
import { couldBeTransitionFrom, isTransitionText, isUpperCaseColonText } from './transitions';
import { isWhitespaceUnit, trimWhitespace } from './whitespace';

/** What one line of screenplay text is. */
export interface ClassifiedLine {
  readonly type: LineType;
  /** The line as written, or what follows a force mark. */
  readonly text: string;
  /** 1-based number of the line in the input. */
  readonly lineNumber: number;
  /** A character cue ending in "^": its speech stands beside the one before it. */
  readonly isDual: boolean;
}

/**
 * The mark that keeps a speech line dialogue whatever it begins with
 * ("\\!Wow", "\\(beat)"): inside a speech block the line is dialogue and its
 * text is what follows the mark.
 */
export const dialogueEscape = '\\';

/**
 * True for a trimmed line that the "." mark makes a heading: ".X" where X is
 * neither whitespace nor "." (not ". X", not an ellipsis), and "..X" the same
 * way, which keeps a heading whose own text begins with "." (".HOUSE").
 * The heading's text is the line less its first ".".
 */
export function isForcedHeading(content: string): boolean {
  if (content.charCodeAt(0) !== 0x2e) return false;
  const at = content.charCodeAt(1) === 0x2e ? 2 : 1;
  return content.length > at && content.charCodeAt(at) !== 0x2e && !isWhitespaceUnit(content.charCodeAt(at));
}

type CommentOpen = OpenComment;

/** True when the line holds a boneyard or note opening ("/*", "[["), other than a column marker. */
function mayOpenComment(content: string): boolean {
  return (content.includes('/*') || content.includes('[[')) && !isColumnMarker(content);
}

/**
 * True when a line of the text (split at "\n") may open boneyard or a note
 * as the classifier reads it; searched in the whole text at once, most of
 * which holds neither opening, or only in column markers.
 */
export function mayOpenCommentIn(text: string): boolean {
  if (text.includes('[[')) return true;
  for (let at = text.indexOf('/*'); at >= 0; at = text.indexOf('/*', at)) {
    const end = text.indexOf('\n', at);
    const line = text.slice(text.lastIndexOf('\n', at) + 1, end < 0 ? text.length : end);
    if (!isColumnMarker(line)) return true;
    if (end < 0) break;
    at = end;
  }
  return false;
}

/**
 * Reads screenplay text line by line (split at "\n"; other line breaks are
 * the caller's to normalise first) and says what each line is. The first
 * rule that fits a line decides it; a little state is carried from line to
 * line: whether a speech block is open, whether it had dialogue yet, and the
 * identity of the last recognised heading. Never fails.
 */
export function classifyLines(text: string): ClassifiedLine[] {
  return classifyLineList(text.split('\n'));
}

/** Variants of the classifier. */
export interface ClassifyOptions {
  /**
   * The reading used to divide a script into scenes: a "." mark forces no heading, and "@"
   * makes a cue only where a cue may stand (after a blank line, not the first line), with
   * nothing required of the line after it; the cue keeps its text as written.
   */
  readonly sceneRanges?: boolean;
  /**
   * No line opens boneyard or a note, as the caller knows from the text the
   * lines were split from (`mayOpenCommentIn`): no line is searched for one.
   */
  readonly opensNoComment?: boolean;
}

/** `classifyLines` of a text already split at "\n", one string a line. */
export function classifyLineList(lines: readonly string[], options: ClassifyOptions = {}): ClassifiedLine[] {
  const classifier = lineClassifier(lines, options);
  const result = new Array<ClassifiedLine>(lines.length);
  for (let i = 0; i < lines.length; i++) result[i] = classifier.classify(i);
  return result;
}

/** What the classifier carries from one line to the next. */
export interface ClassifierState {
  readonly speechOpen: boolean;
  readonly speechHadDialogue: boolean;
  readonly lastIdentity: string | undefined;
  readonly openComment: OpenComment;
}

/** The classifier over a list of lines, one line at a time (see `lineClassifier`). */
export interface LineClassifier {
  /** Reads line i in the state the line before it left; lines are read in order from where it started. */
  classify(i: number): ClassifiedLine;
  /**
   * Reads line i as `classify` does and answers only its type, building
   * nothing; the line's text is then `text()`. For readers that make their
   * own records of the lines.
   */
  read(i: number): LineType;
  /** The text of the line last read (`ClassifiedLine.text`). */
  text(): string;
  /** That text trimmed; read off the trimmed line where the text is the whole line. */
  trimmedText(): string;
  /** The heading shape of the line last read when a recognised heading made it one; none otherwise. */
  heading(): HeadingMatch | undefined;
  /** The state after the last line read: what the next line is read in. */
  state(): ClassifierState;
  /** Reads on from a state that an earlier run had at the same place. */
  resume(state: ClassifierState): void;
  /** The index of the last line that is not blank; -1 when every line is blank. */
  readonly lastNonBlank: number;
}

/**
 * The classifier of `classifyLineList` over the lines, read one line at a
 * time, so that a caller that keeps the state between lines can read again
 * from any line in the state it had there. A caller that keeps the lines
 * trimmed as well hands them over as `trimmed`.
 */
export function lineClassifier(lines: readonly string[], options: ClassifyOptions = {}, trimmed?: readonly string[]): LineClassifier {
  const sceneRanges = options.sceneRanges === true;
  const opensNoComment = options.opensNoComment === true;
  const count = lines.length;
  let contents: readonly string[];
  let lastNonBlank = -1;
  if (trimmed) {
    contents = trimmed;
    lastNonBlank = count - 1;
    while (lastNonBlank >= 0 && trimmed[lastNonBlank] === '') lastNonBlank--;
  } else {
    // Most lines need no trim: the lines serve as their own trimmed forms
    // until one does, and only then is a list of the trimmed ones made.
    let own: string[] | undefined;
    for (let i = 0; i < count; i++) {
      // A third of a script's lines are empty.
      const line = lines[i];
      if (line === '') continue;
      const content = trimWhitespace(line);
      if (content !== line) (own ??= lines.slice())[i] = content;
      if (content !== '') lastNonBlank = i;
    }
    contents = own ?? lines;
  }
  // Before the first line and after the last counts as blank.
  const isBlankAt = (i: number) => i < 0 || i >= count || contents[i] === '';

  let speechOpen = false;
  let speechHadDialogue = false;
  let lastIdentity: string | undefined;
  // The last recognised heading whose identity has not been worked out yet:
  // only a CONTINUED heading after it, or a caller asking for the state, needs it.
  let lastHeading: HeadingMatch | undefined;
  const identityOfLast = (): string | undefined => {
    if (lastHeading) {
      lastIdentity = headingIdentity(lastHeading);
      lastHeading = undefined;
    }
    return lastIdentity;
  };
  const forgetLastHeading = () => {
    lastIdentity = undefined;
    lastHeading = undefined;
  };
  // Boneyard or a note opened on an earlier line and not yet closed: its lines are action as written.
  let openComment: CommentOpen = undefined;

  // Every line meets the rules below in turn, so a rule that cannot fit is
  // ruled out by the line's first and last characters wherever it can be,
  // before any recogniser runs.
  // The text and dual flag of the line last read.
  let readText = '';
  let readLine = -1;
  let readIsDual = false;
  let readHeading: HeadingMatch | undefined;
  const read = (i: number): LineType => {
    readHeading = undefined;
    const line = lines[i];
    const content = contents[i];
    let type: LineType = 'action';
    let text = line;
    let isDual = false;
    decide: {
      // 1. Blank.
      if (content === '') {
        type = 'blank';
        speechOpen = false;
        break decide;
      }
      if (openComment) {
        text = content;
        speechOpen = false;
        // A column marker is the program's own structure: it neither opens nor closes a comment.
        if (!isColumnMarker(content)) openComment = commentOpenAfter(content, openComment);
        break decide;
      }
      if (!opensNoComment && mayOpenComment(content)) openComment = commentOpenAfter(content, undefined);
      const first = content.charCodeAt(0);
      const second = content.charCodeAt(1);
      const last = content.charCodeAt(content.length - 1);
      // 2. Forced action: the mark goes, spaces after it stay.
      if (first === 0x21 /* ! */) {
        text = content.slice(1);
        speechOpen = false;
        break decide;
      }
      // 3. Forced transition, or centred text (an action that keeps its marks).
      if (first === 0x3e /* > */) {
        const inner = trimWhitespace(content.slice(1));
        if (inner.endsWith('\\<')) {
          // An escaped final "<" belongs to the transition's text.
          type = 'transition';
          text = `${inner.slice(0, -2)}<`;
        } else if (inner.endsWith('<')) {
          // Centred text keeps its marks: they say how it is drawn and printed.
          text = content;
        } else {
          type = 'transition';
          text = inner;
        }
        speechOpen = false;
        break decide;
      }
      // 4. Forced heading: ".X" but not an ellipsis and not ". X".
      if (first === 0x2e /* . */ && !sceneRanges && isForcedHeading(content)) {
        type = 'scene-heading';
        text = content.slice(1);
        forgetLastHeading();
        speechOpen = false;
        break decide;
      }
      // 5. Recognised heading; inside a speech only a strong one after some dialogue.
      const heading = couldOpenHeadingFrom(first, second, content) ? recognizeSceneHeading(content) : undefined;
      if (heading && (!speechOpen || (heading.strong && speechHadDialogue))) {
        if (!(heading.continued && headingIdentity(heading) === identityOfLast())) {
          type = 'scene-heading';
          readHeading = heading;
        }
        lastHeading = heading;
        speechOpen = false;
        break decide;
      }
      // 6. Transition; the colon form only between blank lines, and never for a forced cue ("@BOB:").
      if (
        couldBeTransitionFrom(first, second, last) &&
        (isTransitionText(content) ||
          (first !== 0x40 /* @ */ && isUpperCaseColonText(content) && isBlankAt(i - 1) && isBlankAt(i + 1)))
      ) {
        type = 'transition';
        speechOpen = false;
        break decide;
      }
      // 7. Forced cue.
      if (first === 0x40 /* @ */ && !sceneRanges) {
        type = 'character';
        text = trimWhitespace(content.slice(1));
        isDual = text.endsWith('^');
        speechOpen = true;
        speechHadDialogue = false;
        break decide;
      }
      // 8. Inside a speech block; an escaped line is dialogue without its mark.
      if (speechOpen) {
        if (first === 0x5c /* \ */) {
          type = 'dialogue';
          text = content.slice(1);
          speechHadDialogue = true;
        } else if (first === 0x28 /* ( */ && last === 0x29 /* ) */) {
          type = 'parenthetical';
        } else {
          type = 'dialogue';
          speechHadDialogue = true;
        }
        break decide;
      }
      // 9. Cue: after a blank line, not a lone line with more text after it.
      if (i > 0 && contents[i - 1] === '' && (sceneRanges || !(isBlankAt(i + 1) && lastNonBlank > i))) {
        const dual = last === 0x5e; /* ^ */
        const marked = sceneRanges && first === 0x40 /* @ */ && content.length > 1 && !isWhitespaceUnit(content.charCodeAt(1));
        // A column marker is known by its text and stays the action it is made as.
        if (marked || (isCue(dual ? trimWhitespace(content.slice(0, -1)) : content) && !(first === 0x2f /* / */ && isColumnMarker(content)))) {
          type = 'character';
          isDual = dual;
          speechOpen = true;
          speechHadDialogue = false;
          break decide;
        }
      }
      // 10. A heading that starts in the middle of the line.
      if (hasMidLineHeadingMarker(content)) {
        type = 'scene-heading';
        forgetLastHeading();
        speechOpen = false;
      }
      // 11. Everything else stays action.
    }
    readText = text;
    readLine = i;
    readIsDual = isDual;
    return type;
  };
  const classify = (i: number): ClassifiedLine => {
    const type = read(i);
    return { type, text: readText, lineNumber: i + 1, isDual: readIsDual };
  };
  return {
    classify,
    read,
    text: () => readText,
    trimmedText: () => (readText === lines[readLine] ? contents[readLine] : trimWhitespace(readText)),
    heading: () => readHeading,
    state: () => ({ speechOpen, speechHadDialogue, lastIdentity: identityOfLast(), openComment }),
    resume(state) {
      ({ speechOpen, speechHadDialogue, lastIdentity, openComment } = state);
      lastHeading = undefined;
    },
    lastNonBlank,
  };
}
