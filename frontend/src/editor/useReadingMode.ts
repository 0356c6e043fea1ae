import { createEffect, on, onCleanup } from 'solid-js';
import type { EditorSession } from './editorSession';
import type { ReadingState } from './editorTypes';
import type { FormatBarState } from './formatBarState';
import { readingKeyAction, readingKeyPrevented, watchReadingDrag, type PointerTarget } from './readingMode';

/** What reading mode needs from its editor. */
export interface ReadingModeOptions {
  /** The host's reading state, read afresh at each use. */
  readonly reading: () => ReadingState | undefined;
  readonly session: Pick<EditorSession, 'applyCaretMove' | 'flushChangeReport'>;
  readonly bar: Pick<FormatBarState, 'flashEditHint' | 'hideEditHint' | 'toggleTitlePage'>;
  readonly input: () => HTMLElement | undefined;
  readonly scrollBox: () => HTMLElement | undefined;
  /** The host's print action, when it lends one. */
  readonly onPrint: () => (() => void) | undefined;
  /** Opens the find panel with the focus in its query field. */
  readonly openFind: () => void;
  /** Where a drag watch listens; the page's window when not given. */
  readonly window?: PointerTarget;
}

/** Reading mode of one editor. */
export interface ReadingMode {
  /** Reading is on: the host gives `reading` and its `on` is true. */
  readonly on: () => boolean;
  readonly locked: () => boolean;
  /** Flashes "Click to edit" while reading an unlocked script; otherwise nothing. */
  noteEditAttempt(): void;
  /** The reading keys: a key-down on the scroll box, or on the hidden input should it still have the focus. */
  keyDown(event: KeyboardEvent): void;
  /** A press on the sheets while reading: focus to the scroll box, no caret and no selection. */
  sheetPress(event: MouseEvent): void;
  /** The reading button: sends the pending report, then asks the host to flip the mode. */
  toggle(): void;
}

/**
 * Reading mode over the host's reading state; call inside the editor's
 * reactive owner. It reacts to every change of `on` after mounting (not to
 * its value at mount): turning on blurs the hidden input, collapses a
 * selection, closes the title page and gives the scroll box the focus;
 * turning off hides the hint. A running drag watch ends at unmount.
 */
export function useReadingMode(options: ReadingModeOptions): ReadingMode {
  const readingOn = () => options.reading()?.on === true;
  const locked = () => options.reading()?.locked === true;
  const focusScrollBox = () => options.scrollBox()?.focus({ preventScroll: true });
  let endWatch: (() => void) | undefined;

  const noteEditAttempt = () => {
    if (readingOn() && !locked()) options.bar.flashEditHint();
  };

  createEffect(
    on(
      readingOn,
      (reading) => {
        if (reading) {
          options.input()?.blur();
          options.session.applyCaretMove((c) => c.collapse());
          options.bar.toggleTitlePage(false);
          focusScrollBox();
        } else {
          endWatch?.();
          options.bar.hideEditHint();
        }
      },
      { defer: true },
    ),
  );
  onCleanup(() => endWatch?.());

  return {
    on: readingOn,
    locked,
    noteEditAttempt,
    keyDown(event) {
      const print = options.onPrint();
      const action = readingKeyAction(event, print !== undefined);
      if (readingKeyPrevented(event, action)) event.preventDefault();
      if (action === 'hint') noteEditAttempt();
      else if (action === 'find') options.openFind();
      else if (action === 'print') {
        options.session.flushChangeReport();
        print?.();
      }
    },
    sheetPress(event) {
      event.preventDefault();
      focusScrollBox();
      if (event.detail >= 2) {
        noteEditAttempt();
        return;
      }
      endWatch?.();
      const target = options.window ?? (globalThis as unknown as PointerTarget);
      endWatch = watchReadingDrag(target, { x: event.clientX, y: event.clientY }, noteEditAttempt);
    },
    toggle() {
      options.session.flushChangeReport();
      options.reading()?.toggle();
    },
  };
}
