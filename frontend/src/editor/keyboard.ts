import { applyCompletion, completionPoolOfElements, completionSuggestions, type CompletionPool } from '../model/completion';
import type { DocumentCursor } from '../model/documentCursor';
import type { ElementPosition } from '../model/elements';
import { lineColumnOf, positionAbove, positionBelow } from './layout/caretGeometry';
import type { EditorSession } from './editorSession';
import type { KeySoundPlayer, TypedSoundKind } from './editorTypes';
import type { LineSource } from './layout/lineList';
import { pressBackspace, pressEnter, pressTab, typeText } from './typingRules';

/** The parts of a key event the bindings read. */
export interface KeyPress {
  readonly key: string;
  readonly code: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
  readonly repeat: boolean;
}

/** What the key bindings act on besides the session. */
export interface KeyContext {
  readonly session: EditorSession;
  /** The paginated lines of the current document. */
  readonly lines: () => LineSource;
  /** The completion suggestions of the focused element. */
  readonly suggestions: () => readonly string[];
  /** The host's print action, when it lends one. */
  readonly onPrint?: () => (() => void) | undefined;
  /** Opens the find panel with the focus in its query field. */
  readonly openFind?: () => void;
}

/** Whether the Control or the Meta (Command) key is held; both act as the modifier on every platform. */
export function hasModifier(press: Pick<KeyPress, 'ctrlKey' | 'metaKey'>): boolean {
  return press.ctrlKey || press.metaKey;
}

/** Whether the platform text names an Apple platform. */
export function isApplePlatform(nav: { platform?: string; userAgent?: string } | undefined): boolean {
  if (!nav) return false;
  return /Mac|iPhone|iPad|iPod/.test(`${nav.platform ?? ''} ${nav.userAgent ?? ''}`);
}

/** The modifier as shown in labels and titles: "⌘" on Apple platforms, else "Ctrl+". */
export function modifierLabel(nav: { platform?: string; userAgent?: string } | undefined): string {
  return isApplePlatform(nav) ? '⌘' : 'Ctrl+';
}

/** The caret's grid column: its laid-out line's indent plus its column in that line; 0 without lines. */
export function caretColumn(caret: ElementPosition, lines: LineSource): number {
  if (lines.length === 0) return 0;
  const at = lineColumnOf(caret, lines);
  const line = lines.at(at.line);
  return (line?.indent ?? 0) + at.column;
}

/** One text-input event turned into an edit, with the sound it makes. */
export interface TextInputPlan {
  readonly edit: (cursor: DocumentCursor) => void;
  readonly coalesce: boolean;
  readonly sound?: { readonly kind: TypedSoundKind; readonly key: string };
}

function lastCodePoint(text: string): string {
  const points = Array.from(text);
  return points[points.length - 1] ?? '';
}

/**
 * The edit of a text-input event by its input type, or none for a type the
 * editor leaves alone. Text committed by an input method arrives as
 * "insertFromComposition" on some platforms; it is typed text too.
 */
export function textInputPlan(inputType: string, data: string | null | undefined): TextInputPlan | undefined {
  switch (inputType) {
    case 'insertText':
    case 'insertFromComposition':
      if (!data) return undefined;
      return {
        edit: (c) => typeText(c, data),
        coalesce: true,
        sound: { kind: data === ' ' ? 'space' : 'char', key: lastCodePoint(data) },
      };
    case 'insertLineBreak':
    case 'insertParagraph':
      return { edit: (c) => pressEnter(c), coalesce: false, sound: { kind: 'return', key: '\n' } };
    case 'deleteContentBackward':
      return { edit: (c) => pressBackspace(c), coalesce: false, sound: { kind: 'backspace', key: 'Backspace' } };
    case 'deleteContentForward':
      return { edit: (c) => void (c.hasSelection ? c.deleteSelection() : c.deleteForward()), coalesce: false };
    case 'deleteWordBackward':
      return { edit: (c) => void (c.hasSelection ? c.deleteSelection() : c.deleteWordBackward()), coalesce: false };
    default:
      return undefined;
  }
}

/** Applies a text-input plan through the session, playing its sound before the edit. */
export function applyTextInput(plan: TextInputPlan, ctx: KeyContext, player: KeySoundPlayer): void {
  if (plan.sound) {
    const column = caretColumn(ctx.session.cursor().caret, ctx.lines());
    player.typed(plan.sound.kind, plan.sound.key, column);
  }
  ctx.session.applyEdit(plan.edit, plan.coalesce);
}

/**
 * The Tab key: the first completion suggestion when there is one, else the
 * Tab rule, as one recorded edit.
 */
export function pressTabWithCompletion(ctx: KeyContext): void {
  const first = ctx.suggestions()[0];
  ctx.session.applyEdit((c) => {
    if (first === undefined) pressTab(c);
    else c.replaceFocusedText(applyCompletion(c.kind, c.focusedText, first));
  });
}

/**
 * The key name the bindings compare. WebKitGTK names Shift+Tab (the platform's ISO_Left_Tab)
 * "Unidentified", with the key code "Tab"; it is Tab all the same, so the focus never leaves
 * the editor for the controls before it.
 */
export function editingKeyName(press: Pick<KeyPress, 'key' | 'code'>): string {
  return press.key === 'Unidentified' && press.code === 'Tab' ? 'Tab' : press.key;
}

/**
 * Acts on a key-down of editing mode. Answers true when the key is one the
 * editor handles; the caller then prevents its default, so the hidden
 * field's own caret never moves away from after its space.
 */
export function handleEditingKey(press: KeyPress, ctx: KeyContext): boolean {
  const { session } = ctx;
  const move = (op: (c: DocumentCursor) => void) => {
    session.applyCaretMove(op);
    return true;
  };
  if (hasModifier(press)) {
    switch (press.key.toLowerCase()) {
      case 'a':
        return move((c) => c.selectAll());
      case 'f':
        ctx.openFind?.();
        return true;
      case 'p': {
        const print = ctx.onPrint?.();
        if (!print) return false;
        session.flushChangeReport();
        print();
        return true;
      }
      case 'z':
        if (press.shiftKey) session.redoEdit();
        else session.undoEdit();
        return true;
      case 'y':
        session.redoEdit();
        return true;
      case '1':
        session.applyIfTextChanged((c) => c.columnLeft());
        return true;
      case '2':
        session.applyIfTextChanged((c) => c.columnRight());
        return true;
      case 'arrowleft':
        return move((c) => (press.shiftKey ? c.extendToLineStart() : c.moveToLineStart()));
      case 'arrowright':
        return move((c) => (press.shiftKey ? c.extendToLineEnd() : c.moveToLineEnd()));
      case 'arrowup':
        return move((c) => c.moveToDocumentStart());
      case 'arrowdown':
        return move((c) => c.moveToDocumentEnd());
      default:
        return false;
    }
  }
  switch (editingKeyName(press)) {
    case 'ArrowLeft':
      if (press.altKey) return move((c) => (press.shiftKey ? c.extendWordLeft() : c.moveWordLeft()));
      return move((c) => void (press.shiftKey ? c.extendLeft() : c.moveLeft()));
    case 'ArrowRight':
      if (press.altKey) return move((c) => (press.shiftKey ? c.extendWordRight() : c.moveWordRight()));
      return move((c) => void (press.shiftKey ? c.extendRight() : c.moveRight()));
    case 'ArrowUp':
    case 'ArrowDown':
      return move((c) => {
        const lines = ctx.lines();
        if (lines.length === 0) return;
        const target = press.key === 'ArrowUp' ? positionAbove(c.caret, lines) : positionBelow(c.caret, lines);
        if (press.shiftKey) c.extend(target);
        else c.move(target);
      });
    case 'Home':
      return move((c) => (press.shiftKey ? c.extendToLineStart() : c.moveToLineStart()));
    case 'End':
      return move((c) => (press.shiftKey ? c.extendToLineEnd() : c.moveToLineEnd()));
    case 'Tab':
      pressTabWithCompletion(ctx);
      return true;
    case 'Escape':
      if (!session.cursor().isInColumnSection) return false;
      session.applyIfTextChanged((c) => c.exitColumnSection());
      return true;
    default:
      return false;
  }
}

/**
 * The completion pool of the document, built the first time it is needed
 * after a change of the document revision and reused within that revision.
 */
export function makeCompletionPoolCache(session: Pick<EditorSession, 'cursor'>): (revision: number) => CompletionPool {
  let cached: { revision: number; pool: CompletionPool } | undefined;
  return (revision) => {
    if (cached?.revision !== revision) cached = { revision, pool: completionPoolOfElements(session.cursor().elements) };
    return cached.pool;
  };
}

/** The suggestions for the focused element: cues and headings only. */
export function focusedSuggestions(cursor: DocumentCursor, pool: () => CompletionPool): string[] {
  if (cursor.kind !== 'character' && cursor.kind !== 'scene-heading') return [];
  return completionSuggestions(cursor.kind, cursor.focusedText, pool());
}
