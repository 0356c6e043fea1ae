/**
 * Who may hold the keyboard focus while the editor is mounted. The panels of
 * the format bar mark their own elements, and the writing surface asks here
 * before it takes the focus back:
 *
 * - `autoFocusAllowed` is the autofocus rule's guard. The title-page editor
 *   and the find panel carry `data-keeps-focus`; while one of their controls
 *   has the focus (the window keeps its active element while it is in the
 *   background), or while the title-page editor is open at all, regaining the
 *   window's focus must not put the focus back into the hidden input, where
 *   the next keys would edit the script unseen.
 * - `windowBlurKeepsMenus` is the guard of the bar's "close the menus when
 *   the window loses focus" rule. The settings panel's colour pickers carry
 *   `data-keeps-open-on-blur`: the platform's colour chooser is a window of
 *   its own, so picking a colour blurs the page's window while the picker
 *   stays the active element; the panel must stay open for it.
 */

/** Attribute of a region whose focused controls autofocus leaves alone. */
export const keepsFocusAttribute = 'data-keeps-focus';

/** Attribute of a control that opens a window of its own (the colour chooser). */
export const keepsOpenOnBlurAttribute = 'data-keeps-open-on-blur';

const insideMarked = (active: Element | null | undefined, attribute: string): boolean =>
  !!active && typeof active.closest === 'function' && active.closest(`[${attribute}]`) !== null;

/** What the autofocus rule knows when it is about to run. */
export interface AutoFocusContext {
  /** Reading mode is on. */
  readonly reading: boolean;
  /** The title-page editor is open. */
  readonly titlePageOpen: boolean;
  /** The document's active element (`document.activeElement`). */
  readonly active: Element | null | undefined;
}

/** Whether the hidden input may take the focus now; false in reading mode. */
export function autoFocusAllowed(context: AutoFocusContext): boolean {
  if (context.reading || context.titlePageOpen) return false;
  return !insideMarked(context.active, keepsFocusAttribute);
}

/** Whether a window blur should leave the bar's menus open: a colour chooser is up. */
export function windowBlurKeepsMenus(active: Element | null | undefined): boolean {
  return insideMarked(active, keepsOpenOnBlurAttribute);
}
