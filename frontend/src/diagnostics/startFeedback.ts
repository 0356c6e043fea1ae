/**
 * The page's one feedback wiring, over the page's own document, frames and console. The embed
 * and the page-capture code are separate packed chunks, loaded at the first mount.
 */
import { createFeedbackWiring, type FeedbackWindow } from './feedbackWiring';
import { loadFeedbackSettings } from './feedbackSettings';

let wiring: ReturnType<typeof createFeedbackWiring> | undefined;

function pageWiring() {
  wiring ??= createFeedbackWiring({
    doc: document,
    loadEmbed: () => import('./feedbackEmbed'),
    loadPageCapture: () => import('./feedbackPageCapture').then((module) => module.capturePage),
    loadSettings: loadFeedbackSettings,
    requestFrame: (run) => requestAnimationFrame(() => run()),
    setTimeout: (run, ms) => void globalThis.setTimeout(run, ms),
    warn: (message, failure) => console.warn(message, failure),
  });
  return wiring;
}

/**
 * Tags the page address with the app and platform, mounts the feedback embed into the feedback
 * slot and keeps it mounted while the page changes. Never throws; the mount completes later.
 */
export function startFeedback(app: string, win: FeedbackWindow = window): void {
  pageWiring().startFeedback(app, win);
}
