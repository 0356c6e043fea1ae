/**
 * Notices of the account store: short messages about opening and saving ("That script could
 * not be opened.", the merge, the holds). A notice is queued on the window under
 * `__bkfmeToastQueue` until a display takes over (it sets `__bkfmeToastHosted`), and is always
 * dispatched as the window event "bkfme-toast"; error notices are also written to the console.
 *
 * Exported API: `StoreNotice`, `NoticeType`, `makeShowToast(target)` → `showToast(message,
 * type = "error", action?, duration?)`, `noticeEvent`, and `takeQueuedNotices(target)`, which a
 * display calls once as it mounts: it answers the queued notices and marks the window hosted.
 */

export type NoticeType = 'error' | 'info' | 'success';

/** One message for the user. */
export interface StoreNotice {
  readonly message: string;
  readonly type: NoticeType;
  readonly action?: { readonly label: string; run(): void };
  readonly duration?: number;
}

/** The window event that carries each notice as its `detail`. */
export const noticeEvent = 'bkfme-toast';

/** The parts of the window a notice touches. */
export interface NoticeTarget {
  __bkfmeToastHosted?: boolean;
  __bkfmeToastQueue?: StoreNotice[];
  dispatchEvent?(event: Event): boolean;
}

export type ShowToast = (message: string, type?: NoticeType, action?: StoreNotice['action'], duration?: number) => void;

/** `showToast` over one window (the page's unless given) and console. */
export function makeShowToast(
  target: NoticeTarget = globalThis as NoticeTarget,
  logError: (line: string) => void = (line) => console.error(line),
  now: () => Date = () => new Date(),
): ShowToast {
  return (message, type = 'error', action, duration) => {
    const notice: StoreNotice = { message, type, ...(action ? { action } : {}), ...(duration !== undefined ? { duration } : {}) };
    if (type === 'error') logError(`${now().toISOString()} [toast] ${message}`);
    if (!target.__bkfmeToastHosted) (target.__bkfmeToastQueue ??= []).push(notice);
    if (typeof target.dispatchEvent === 'function' && typeof CustomEvent === 'function') {
      target.dispatchEvent(new CustomEvent(noticeEvent, { detail: notice }));
    }
  };
}

/** For a display as it mounts: the notices queued so far; later ones come only as events. */
export function takeQueuedNotices(target: NoticeTarget = globalThis as NoticeTarget): StoreNotice[] {
  const queued = target.__bkfmeToastQueue ?? [];
  target.__bkfmeToastQueue = [];
  target.__bkfmeToastHosted = true;
  return queued;
}
