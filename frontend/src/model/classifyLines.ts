import { matchCue } from './cue';
import type { LineType } from './elements';
import { hasMidLineHeadingMarker, headingIdentity, recognizeSceneHeading } from './recognisers';
import { isTransitionLine, isUpperCaseColonLine } from './transitions';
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
 * Reads screenplay text line by line (split at "\n"; other line breaks are
 * the caller's to normalise first) and says what each line is. The first
 * rule that fits a line decides it; a little state is carried from line to
 * line: whether a speech block is open, whether it had dialogue yet, and the
 * identity of the last recognised heading. Never fails.
 */
export function classifyLines(text: string): ClassifiedLine[] {
  return classifyLineList(text.split('\n'));
}

/** `classifyLines` of a text already split at "\n", one string a line. */
export function classifyLineList(lines: readonly string[]): ClassifiedLine[] {
  const contents = new Array<string>(lines.length);
  let lastNonBlank = -1;
  for (let i = 0; i < lines.length; i++) {
    contents[i] = trimWhitespace(lines[i]);
    if (contents[i] !== '') lastNonBlank = i;
  }
  const isBlankAt = (i: number) => i < 0 || i >= contents.length || contents[i] === '';

  const result: ClassifiedLine[] = [];
  let speechOpen = false;
  let speechHadDialogue = false;
  let lastIdentity: string | undefined;

  let i = 0;
  let line = '';
  const push = (type: LineType, lineText: string = line, isDual = false) => {
    result.push({ type, text: lineText, lineNumber: i + 1, isDual });
  };

  for (; i < lines.length; i++) {
    line = lines[i];
    const content = contents[i];

    // 1. Blank.
    if (content === '') {
      push('blank');
      speechOpen = false;
      continue;
    }
    // The marks that force a kind are read from the first and last characters.
    const first = content.charCodeAt(0);
    const last = content.charCodeAt(content.length - 1);
    // 2. Forced action: the mark goes, spaces after it stay.
    if (first === 0x21 /* ! */) {
      push('action', content.slice(1));
      speechOpen = false;
      continue;
    }
    // 3. Forced transition, or centred text (which becomes action without its marks).
    if (first === 0x3e /* > */) {
      const inner = trimWhitespace(content.slice(1));
      if (inner.endsWith('<')) push('action', trimWhitespace(inner.slice(0, -1)));
      else push('transition', inner);
      speechOpen = false;
      continue;
    }
    // 4. Forced heading: ".X" but not an ellipsis and not ". X".
    if (first === 0x2e /* . */ && content.length >= 2 && content.charCodeAt(1) !== 0x2e && !isWhitespaceUnit(content.charCodeAt(1))) {
      push('scene-heading', content.slice(1));
      lastIdentity = undefined;
      speechOpen = false;
      continue;
    }
    // 5. Recognised heading; inside a speech only a strong one after some dialogue.
    const heading = recognizeSceneHeading(content);
    if (heading && (!speechOpen || (heading.strong && speechHadDialogue))) {
      const identity = headingIdentity(heading);
      push(heading.continued && identity === lastIdentity ? 'action' : 'scene-heading');
      lastIdentity = identity;
      speechOpen = false;
      continue;
    }
    // 6. Transition; the colon form only between blank lines.
    if (isTransitionLine(content) || (isUpperCaseColonLine(content) && isBlankAt(i - 1) && isBlankAt(i + 1))) {
      push('transition');
      speechOpen = false;
      continue;
    }
    // 7. Forced cue.
    if (first === 0x40 /* @ */) {
      const name = trimWhitespace(content.slice(1));
      push('character', name, name.endsWith('^'));
      speechOpen = true;
      speechHadDialogue = false;
      continue;
    }
    // 8. Inside a speech block.
    if (speechOpen) {
      if (first === 0x28 /* ( */ && last === 0x29 /* ) */) {
        push('parenthetical');
      } else {
        push('dialogue');
        speechHadDialogue = true;
      }
      continue;
    }
    // 9. Cue: after a blank line, not a lone line with more text after it.
    const dual = last === 0x5e; /* ^ */
    const name = dual ? trimWhitespace(content.slice(0, -1)) : content;
    const loneTrailing = isBlankAt(i + 1) && lastNonBlank > i;
    if (i > 0 && isBlankAt(i - 1) && !loneTrailing && matchCue(name)) {
      push('character', line, dual);
      speechOpen = true;
      speechHadDialogue = false;
      continue;
    }
    // 10. A heading that starts in the middle of the line.
    if (hasMidLineHeadingMarker(content)) {
      push('scene-heading');
      lastIdentity = undefined;
      speechOpen = false;
      continue;
    }
    // 11. Everything else.
    push('action');
  }
  return result;
}
