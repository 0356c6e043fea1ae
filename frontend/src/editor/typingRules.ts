import { upperCased } from '../model/cursorEditing';
import type { DocumentCursor } from '../model/documentCursor';
import { ElementPosition, isUpperCaseKind, type ElementKind } from '../model/elements';
import { nextKindOnEnter, tabTargetKind } from '../model/enterTab';
import { hasMidLineHeadingMarker } from '../model/recognisers';
import { isTransitionLike } from '../model/transitions';
import { trimWhitespace } from '../model/whitespace';

/**
 * The typing rules: plain keystrokes become formatted elements. Each rule is
 * one operation on the editor's document cursor, changing it in place; the
 * editor records each call as one undo step.
 */

/** The kind of the element after the focused one; none at the end of the script. */
function kindAfter(cursor: DocumentCursor): ElementKind | undefined {
  return cursor.after[0]?.kind;
}

/**
 * Typed text (one character, or a finished composition): replaces the
 * selection; "(" in an empty element opens "()" with the caret inside (an
 * empty dialogue becomes a parenthetical); otherwise the text goes in, in
 * capitals in a heading, cue or transition. An action that then holds a
 * scene-heading marker becomes a heading.
 */
export function typeText(cursor: DocumentCursor, text: string): void {
  if (cursor.hasSelection) cursor.deleteSelection();
  if (text === '(' && cursor.focusedText === '') {
    if (cursor.kind === 'dialogue') cursor.setKind('parenthetical');
    cursor.insert('()');
    cursor.moveLeft();
    return;
  }
  cursor.insert(isUpperCaseKind(cursor.kind) ? upperCased(text) : text);
  promoteMidLineHeading(cursor);
}

/** An action whose text holds a mid-line scene-heading marker becomes a scene heading (upper-cased). */
export function promoteMidLineHeading(cursor: DocumentCursor): void {
  if (cursor.kind === 'action' && hasMidLineHeadingMarker(cursor.focusedText)) cursor.setKind('scene-heading');
}

/** The text trimmed, one "(" taken from its start and one ")" from its end, trimmed again. */
export function stripParentheses(text: string): string {
  let inner = trimWhitespace(text);
  if (inner.startsWith('(')) inner = inner.slice(1);
  if (inner.endsWith(')')) inner = inner.slice(0, -1);
  return trimWhitespace(inner);
}

/**
 * Enter in a parenthetical: an empty one becomes a dialogue (joined with a
 * dialogue right after it); otherwise its text is closed in parentheses and
 * the caret goes to the start of the dialogue after it, or a new empty
 * dialogue.
 */
export function enterInParenthetical(cursor: DocumentCursor): void {
  const inner = stripParentheses(cursor.focusedText);
  const followedByDialogue = kindAfter(cursor) === 'dialogue';
  if (inner === '') {
    cursor.replaceFocusedText('');
    cursor.setKind('dialogue');
    if (followedByDialogue) cursor.deleteForward();
    return;
  }
  cursor.replaceFocusedText(`(${inner})`);
  if (followedByDialogue) cursor.move(new ElementPosition(cursor.elementIndex + 1, 0));
  else cursor.splitLine();
}

/**
 * Enter: replaces the selection; in a parenthetical see
 * `enterInParenthetical`; an empty element other than an action becomes an
 * action; an action that reads as a transition becomes one; then the element
 * is split at the caret.
 */
export function pressEnter(cursor: DocumentCursor): void {
  if (cursor.hasSelection) cursor.deleteSelection();
  if (cursor.kind === 'parenthetical') {
    enterInParenthetical(cursor);
    return;
  }
  if (cursor.focusedText === '' && cursor.kind !== 'action') {
    cursor.setKind('action');
    return;
  }
  if (cursor.kind === 'action' && isTransitionLike(cursor.focusedText)) cursor.setKind('transition');
  cursor.splitLine();
}

/** Backspace: the selection, else the code point before the caret (joining elements at a start). */
export function pressBackspace(cursor: DocumentCursor): void {
  if (cursor.hasSelection) cursor.deleteSelection();
  else cursor.deleteBackward();
}

/**
 * Tab without a completion: in a dialogue a parenthetical "()" opens at the
 * caret, splitting the dialogue around it; elsewhere the element turns into
 * the kind Tab names, a parenthetical staying as it is.
 */
export function pressTab(cursor: DocumentCursor): void {
  if (cursor.kind === 'dialogue') {
    cursor.openElementAtCaret('parenthetical', '(', ')');
    return;
  }
  const target = tabTargetKind(cursor.kind);
  if (target) cursor.setKind(target);
}

/** The kind Enter leaves the caret in. */
export function enterKindShown(cursor: DocumentCursor): ElementKind {
  if (cursor.kind === 'parenthetical') return 'dialogue';
  if (cursor.focusedText === '') return 'action';
  if (cursor.kind === 'action' && isTransitionLike(cursor.focusedText)) return nextKindOnEnter('transition');
  return nextKindOnEnter(cursor.kind);
}

/** The kind Tab produces; none in a parenthetical. */
export function tabKindShown(cursor: DocumentCursor): ElementKind | undefined {
  return tabTargetKind(cursor.kind);
}
