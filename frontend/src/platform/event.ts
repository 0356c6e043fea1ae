/**
 * The event facility: page listeners of the shell's events and of app-level events. A listener
 * registered here is also known to the shell, which is how the shell knows that the page will
 * answer, for example, the window's close request.
 */
import { invoke, listen as listenChannel } from './native';

/** Stops a listener; calling it again does nothing. */
export type UnlistenFn = () => void;

/** Files handed over by a later start: payload, the JSON array of their paths. */
export const OPEN_FILES_EVENT = 'tessaline://open-files';
/** A link of the program's scheme handed over by a later start: payload, a one-entry array. */
export const DEEP_LINK_EVENT = 'deep-link://new-url';
/** The user asked to close the window (close button or Quit); payload {}. See window.ts. */
export const CLOSE_REQUESTED_EVENT = 'tessaline://close-requested';
/** A native menu entry was chosen; payload {id}. See menu.ts. */
export const MENU_EVENT = 'tessaline://menu';

/**
 * Calls `handler` with every payload of `event` until the answer is called. Resolves once the
 * shell knows of the listener; rejects with the shell's text for a bad event name.
 */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  const stop = listenChannel<T>(event, handler);
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event });
  } catch (e) {
    stop();
    throw e;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    stop();
    invoke('plugin:event|unlisten', { event, eventId }).catch((e) => console.error(`unlisten ${event}:`, e));
  };
}

/** Sends an app-level event to every listener of the page. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit', { event, payload: payload ?? null });
}

/** Where `emitTo` sends: a window label, or every window. */
export type EventTarget = string | { kind: 'Any' } | { kind: 'AnyLabel' | 'Window' | 'Webview' | 'WebviewWindow'; label: string };

/** Sends an app-level event to the listeners of `target` only ("main" is the one window). */
export function emitTo(target: EventTarget, event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit_to', { target, event, payload: payload ?? null });
}
