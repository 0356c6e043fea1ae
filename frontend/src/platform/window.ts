/**
 * The window facility: the window's title, its destruction, and its close request, which the
 * page may stop (the window then stays until the page destroys it).
 */
import { CLOSE_REQUESTED_EVENT, listen, type UnlistenFn } from './event';
import { invoke } from './native';

/** Sets the window's title (plain text). */
export function setWindowTitle(title: string): Promise<void> {
  return invoke<void>('plugin:window|set_title', { value: title });
}

/** The window's title as the window shows it. */
export function windowTitle(): Promise<string> {
  return invoke<string>('plugin:window|title');
}

/** Closes the window at once (no close request); the program ends with it. */
export function destroyWindow(): Promise<void> {
  return invoke<void>('plugin:window|destroy');
}

/** What a close-request handler receives. */
export interface CloseRequestedEvent {
  /** Keeps the window open; the page closes it later with `destroyWindow`. */
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}

/**
 * Runs `handler` at each close request (the window's close button, Quit in the menu). When the
 * handler, waited for, did not call `preventDefault`, the window is destroyed. A handler that
 * throws keeps the window open and its failure reaches the page's unhandled rejections.
 */
export function onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn> {
  return listen(CLOSE_REQUESTED_EVENT, () => {
    let prevented = false;
    const event: CloseRequestedEvent = {
      preventDefault: () => {
        prevented = true;
      },
      get defaultPrevented() {
        return prevented;
      },
    };
    void (async () => {
      await handler(event);
      if (!prevented) await destroyWindow();
    })();
  });
}
