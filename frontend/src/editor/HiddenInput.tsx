import { onMount, type Component } from 'solid-js';
import type { KeySoundPlayer } from './editorTypes';
import { applyTextInput, caretColumn, handleEditingKey, hasModifier, textInputPlan, type KeyContext } from './keyboard';

/** What the hidden input needs from its editor. */
export interface HiddenInputProps {
  readonly keys: KeyContext;
  readonly player: KeySoundPlayer;
  /** Reading mode is on: text input is cancelled and keys go to `onReadingKey`. */
  readonly reading: () => boolean;
  readonly onReadingKey?: (event: KeyboardEvent) => void;
  readonly onFocusChange: (focused: boolean) => void;
  readonly onCopy?: (event: ClipboardEvent) => void;
  readonly onCut?: (event: ClipboardEvent) => void;
  readonly onPaste?: (event: ClipboardEvent) => void;
  /** Where the caret is, in sheet pixels; the field sits there so input-method windows open at the caret. */
  readonly caret: () => { x: number; y: number; height: number };
  readonly fontPx: () => number;
  readonly ref?: (field: HTMLTextAreaElement) => void;
}

/**
 * What the hidden field holds between events: a space on each side of its caret. The platform
 * fires a deletion's input event only when the field has something to delete in that direction,
 * so Backspace needs the space before the caret and Delete the one after it.
 */
export const hiddenFieldText = '  ';
const hiddenFieldCaret = 1;

/** Puts the field back to its two spaces with its caret between them. */
export function resetHiddenField(field: HTMLTextAreaElement): void {
  if (field.value !== hiddenFieldText) field.value = hiddenFieldText;
  if (field.selectionStart !== hiddenFieldCaret || field.selectionEnd !== hiddenFieldCaret) {
    field.setSelectionRange(hiddenFieldCaret, hiddenFieldCaret);
  }
}

/**
 * The invisible text field that takes every keystroke of the writing surface.
 * It always holds a space before and after its caret, so Backspace and Delete
 * always have something to delete and always produce their input events; the
 * editor cancels the input types it handles, so the field itself never
 * changes. While an input method composes,
 * the field is left alone so the composition can run; the text it commits
 * enters the document as typed text.
 */
export const HiddenInput: Component<HiddenInputProps> = (props) => {
  let field!: HTMLTextAreaElement;
  let composing = false;
  // Whether the text of the running composition already came as its own input event.
  let committed = false;

  const reset = () => {
    if (!composing) resetHiddenField(field);
  };

  const onBeforeInput = (event: InputEvent) => {
    if (props.reading()) {
      event.preventDefault();
      return;
    }
    if (event.inputType === 'insertCompositionText' || event.inputType === 'deleteCompositionText') return;
    const plan = textInputPlan(event.inputType, event.data);
    if (plan) {
      event.preventDefault();
      if (event.inputType === 'insertFromComposition') committed = true;
      applyTextInput(plan, props.keys, props.player);
    }
    reset();
  };

  const onCompositionEnd = (event: CompositionEvent) => {
    composing = false;
    const text = event.data;
    if (!committed && text && !props.reading()) {
      const plan = textInputPlan('insertText', text);
      if (plan) applyTextInput(plan, props.keys, props.player);
    }
    committed = false;
    resetHiddenField(field);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (props.reading()) {
      props.onReadingKey?.(event);
      return;
    }
    const inComposition = composing || event.isComposing;
    if (!hasModifier(event) && !inComposition) {
      const column = caretColumn(props.keys.session.cursor().caret, props.keys.lines());
      props.player.keyDown(event.key, event.code, column, event.repeat);
    }
    if (inComposition) return;
    if (handleEditingKey(event, props.keys)) event.preventDefault();
  };

  onMount(() => resetHiddenField(field));

  return (
    <textarea
      ref={(el) => {
        field = el;
        props.ref?.(el);
      }}
      data-testid="editor-input"
      aria-hidden="true"
      tabIndex={0}
      autocapitalize="off"
      autocomplete="off"
      spellcheck={false}
      autocorrect="off"
      rows={1}
      // One literal, so each property is its own update: a keystroke moves the field without
      // setting its fixed properties again.
      style={{
        position: 'absolute',
        width: '2px',
        opacity: '0',
        color: 'transparent',
        background: 'transparent',
        'caret-color': 'transparent',
        border: '0',
        padding: '0',
        margin: '0',
        outline: 'none',
        resize: 'none',
        overflow: 'hidden',
        'white-space': 'pre',
        'z-index': '10',
        // Its own layer: the web view blinks the field's (invisible) caret while it has the focus,
        // and each blink would otherwise repaint the sheet's layer beneath it.
        'will-change': 'transform',
        left: `${props.caret().x}px`,
        top: `${props.caret().y}px`,
        height: `${props.caret().height}px`,
        'font-size': `${props.fontPx()}px`,
      }}
      onFocus={() => props.onFocusChange(true)}
      onBlur={() => {
        props.onFocusChange(false);
        props.player.releaseAll();
        props.keys.session.flushChangeReport();
      }}
      onBeforeInput={onBeforeInput}
      onInput={reset}
      onCompositionStart={() => {
        composing = true;
        committed = false;
      }}
      onCompositionEnd={onCompositionEnd}
      onKeyDown={onKeyDown}
      onKeyUp={(event) => props.player.keyUp(event.code || event.key)}
      onCopy={(event) => props.onCopy?.(event)}
      onCut={(event) => props.onCut?.(event)}
      onPaste={(event) => props.onPaste?.(event)}
    />
  );
};
