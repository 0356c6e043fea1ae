import { createEffect, on } from 'solid-js';

/**
 * Whether closing a panel left the keyboard focus nowhere: on the page's body, on no element, or
 * on an element that the closing took out of the page. Focus that moved on to another control
 * (a press in another menu) is not "left behind".
 */
export function focusLeftBehind(active: Element | null | undefined, body: Element | null | undefined): boolean {
  return !active || active === body || !active.isConnected;
}

/**
 * Gives the focus back to the writing surface whenever one of the panels closes while the focus
 * was in it (its control is gone with it) or nowhere, so that typing and the editor's keys act
 * at once, without a click on the page. Runs inside the editor's reactive owner.
 */
export function returnFocusWhenPanelsClose(panelsOpen: readonly (() => boolean)[], giveBack: () => void): void {
  for (const open of panelsOpen) {
    createEffect(
      on(
        open,
        (isOpen, wasOpen) => {
          if (wasOpen && !isOpen && focusLeftBehind(document.activeElement, document.body)) giveBack();
        },
        { defer: true },
      ),
    );
  }
}
