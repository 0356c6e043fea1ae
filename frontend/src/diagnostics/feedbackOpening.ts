/**
 * Opens the feedback form from the program's own controls. The embed's buttons sit in a hidden
 * slot, so opening presses one of them: after the caller's close and two painted frames, so the
 * screenshot the embed takes shows the page without what the caller removed.
 */
import { feedbackSlotSelector } from './feedbackLook';

/** Which of the embed's buttons to press. */
export type FeedbackKind = 'up' | 'down' | 'record';

/** The class that marks the embed's button of each kind. */
export const embedButtonClasses: Readonly<Record<FeedbackKind, string>> = Object.freeze({
  up: 'qaid-btn-up',
  down: 'qaid-btn-down',
  record: 'qaid-btn-record',
});

/** What opening answered. */
export type FeedbackOpenResult = 'offline' | 'unavailable' | 'opened';

/** What opening reads from its surroundings. */
export interface FeedbackDeps {
  readonly doc: Document;
  /** False only when the system is known to be offline. */
  online(): boolean;
  /** Runs `run` in the second animation frame from now, so the page is painted at least once in between. */
  afterPaint(run: () => void): void;
}

/** The page's own surroundings, made anew on every use. */
export function defaultFeedbackDeps(): FeedbackDeps {
  return {
    doc: document,
    online: () => (typeof navigator === 'undefined' ? true : navigator.onLine !== false),
    afterPaint: (run) => requestAnimationFrame(() => requestAnimationFrame(() => run())),
  };
}

/** The embed's button for `kind` in `doc`, or nothing. */
export function findEmbedButton(kind: FeedbackKind, doc: Document = document): HTMLButtonElement | undefined {
  const host = Array.from(doc.querySelectorAll('[data-qaid-embed]')).find((element) => element.closest(feedbackSlotSelector));
  return host?.shadowRoot?.querySelector<HTMLButtonElement>(`button.${embedButtonClasses[kind]}`) ?? undefined;
}

/** True when the embed offers screen recording in `doc`. */
export function canRecordScreen(doc: Document = document): boolean {
  return findEmbedButton('record', doc) !== undefined;
}

/** The embed's button for `kind` when a press on it would act. */
function pressableButton(kind: FeedbackKind, doc: Document): HTMLButtonElement | undefined {
  const button = findEmbedButton(kind, doc);
  return button && !button.disabled ? button : undefined;
}

/**
 * Opens the form for `kind`. Offline, or with no button to press (not mounted yet, or disabled
 * while the embed records the screen), nothing happens and `close` is not called. Otherwise
 * `close` runs, and two frames later the button is looked up again and pressed; the answer is
 * "opened" only when that press happened.
 */
export function openFeedback(kind: FeedbackKind, close: () => void, deps: FeedbackDeps = defaultFeedbackDeps()): Promise<FeedbackOpenResult> {
  if (!deps.online()) return Promise.resolve('offline');
  if (!pressableButton(kind, deps.doc)) return Promise.resolve('unavailable');
  close();
  return new Promise((answer) => {
    deps.afterPaint(() => {
      // The embed may have been replaced meanwhile: the button of the one there now is pressed.
      const button = pressableButton(kind, deps.doc);
      button?.click();
      answer(button ? 'opened' : 'unavailable');
    });
  });
}
