import { codePointLength } from '../model/codePoints';

/**
 * Reading mode's rules apart from the view: which key presses and mouse
 * gestures count as attempts to edit, what a key does while reading, and the
 * watch that turns a drag after a single press into one attempt.
 */

/** The parts of a key-down the reading rules read. */
export interface ReadingKeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
}

const plainAttemptKeys = new Set(['backspace', 'delete', 'enter']);
const modifiedAttemptKeys = new Set(['a', 'v', 'x', 'z']);

/**
 * Whether a key-down is an attempt to edit: without Ctrl/Cmd a key whose name
 * is one character and not a space, or Backspace, Delete or Enter; with
 * Ctrl/Cmd, A, V, X or Z (all compared without case).
 */
export function isEditAttemptKey(press: ReadingKeyPress): boolean {
  const key = press.key.toLowerCase();
  if (press.ctrlKey || press.metaKey) return modifiedAttemptKeys.has(key);
  return (codePointLength(press.key) === 1 && press.key !== ' ') || plainAttemptKeys.has(key);
}

/** What a key-down does while reading; none leaves it to the platform, which scrolls. */
export type ReadingKeyAction = 'hint' | 'find' | 'print' | undefined;

/**
 * The action of a key-down while reading: the edit attempts flash the hint,
 * Ctrl/Cmd+F opens find, Ctrl/Cmd+P prints when the host can.
 */
export function readingKeyAction(press: ReadingKeyPress, canPrint: boolean): ReadingKeyAction {
  if (press.ctrlKey || press.metaKey) {
    const key = press.key.toLowerCase();
    if (key === 'f') return 'find';
    if (key === 'p') return canPrint ? 'print' : undefined;
  }
  return isEditAttemptKey(press) ? 'hint' : undefined;
}

/**
 * Whether a key's default is prevented while reading: find and print, and the
 * Ctrl/Cmd attempts, so Ctrl/Cmd+A selects nothing. Plain keys keep their
 * default, which scrolls or does nothing.
 */
export function readingKeyPrevented(press: ReadingKeyPress, action: ReadingKeyAction): boolean {
  return action === 'find' || action === 'print' || (action === 'hint' && (press.ctrlKey || press.metaKey));
}

/** How far, in pixels in a straight line, the pointer moves before a press becomes a drag. */
export const readingDragThreshold = 6;

/** What a drag watch listens on (the page's window fits). */
export interface PointerTarget {
  addEventListener(type: 'mousemove' | 'mouseup', listener: (event: MouseEvent) => void): void;
  removeEventListener(type: 'mousemove' | 'mouseup', listener: (event: MouseEvent) => void): void;
}

/**
 * Watches the mouse after a single press at (x, y) in client coordinates:
 * the first move 6 px or more away calls `onAttempt` once and ends the watch;
 * the release ends it without. Answers the disposer, which ends it early.
 */
export function watchReadingDrag(
  target: PointerTarget,
  from: { readonly x: number; readonly y: number },
  onAttempt: () => void,
): () => void {
  let live = true;
  const stop = () => {
    if (!live) return;
    live = false;
    target.removeEventListener('mousemove', onMove);
    target.removeEventListener('mouseup', stop);
  };
  const onMove = (event: MouseEvent) => {
    if (Math.hypot(event.clientX - from.x, event.clientY - from.y) < readingDragThreshold) return;
    stop();
    onAttempt();
  };
  target.addEventListener('mousemove', onMove);
  target.addEventListener('mouseup', stop);
  return stop;
}
