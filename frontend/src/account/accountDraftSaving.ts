/**
 * Saving the open account draft before it is left: before the window closes or the account
 * signs out (a save waited for, but never longer than a time limit), and before New Script or
 * Close Script replaces a script that was never uploaded (it stays open when it could not be
 * saved, so its text is never dropped without a word).
 */
import type { SaveStatus } from '../editor/editorTypes';
import { trimWhitespace } from '../model/whitespace';

/** What of the script store leaving a draft needs. */
export interface DraftSavingStore {
  fullScript(): string;
  scriptId(): string | undefined;
  hasDraft(): boolean;
  reading(): { on: boolean; locked: boolean };
  saveNow(): Promise<void>;
  saveStatus(): SaveStatus;
}

/** How long a close or a sign-out waits for the account draft's save. */
export const draftSaveLimitMs = 10_000;

/** The timer service the limit runs on. */
export interface DraftTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** "none": nothing needed saving; "saved"; "failed": refused, failed or still running at the limit. */
export type DraftSaveOutcome = 'none' | 'saved' | 'failed';

/** Whether the store holds a draft that a manual save would send. */
export function hasSavableDraft(store: DraftSavingStore): boolean {
  return store.hasDraft() && !store.reading().on;
}

/**
 * Saves the store's draft and waits for it, at most `limitMs`. A save that is still running
 * at the limit counts as failed (it goes on; the browser copy holds the text either way).
 */
export async function saveDraftWithin(store: DraftSavingStore, timers: DraftTimers, limitMs = draftSaveLimitMs): Promise<DraftSaveOutcome> {
  if (!hasSavableDraft(store)) return 'none';
  let timer: unknown;
  const limit = new Promise<'late'>((resolve) => {
    timer = timers.setTimeout(() => resolve('late'), limitMs);
  });
  try {
    const ended = await Promise.race([store.saveNow().then(() => 'ended' as const), limit]);
    return ended === 'ended' && store.saveStatus() === 'saved' ? 'saved' : 'failed';
  } catch {
    return 'failed';
  } finally {
    timers.clearTimeout(timer);
  }
}

/** What the user is told when the window closes over an account draft whose save did not succeed. */
export const closeDraftKeptText = Object.freeze({
  title: 'Not saved to your account',
  text:
    "Tessaline couldn't save your latest changes to your account before closing. They are kept on this computer " +
    'and open again the next time you open your account in Tessaline.',
});

/** The question before signing out over an account draft whose save did not succeed. */
export const signOutDraftText = Object.freeze({
  title: 'Sign out?',
  text:
    "Tessaline couldn't save your latest changes to your account. If you sign out now, this computer no longer " +
    'opens them. Sign out anyway?',
});

/** What the user is told when a script that is not in the account yet stays open. */
export const unsentDraftKeptText = Object.freeze({
  title: 'Not in your account yet',
  text:
    "This script hasn't been saved to your account yet, and Tessaline couldn't save it just now, so it stays open. " +
    'Try again when you are online.',
});

/** True when the open script was never uploaded and has text that only this computer holds. */
export function isUnsentDraft(store: DraftSavingStore): boolean {
  return store.hasDraft() && store.scriptId() === undefined && trimWhitespace(store.fullScript()) !== '';
}

/**
 * Before New Script or Close Script: a never-uploaded script with text is saved first. Answers
 * whether the script may be replaced; when it may not, the user has been told why it stays.
 */
export async function mayLeaveScript(
  store: DraftSavingStore,
  timers: DraftTimers,
  tell: (text: string, title: string) => Promise<unknown>,
): Promise<boolean> {
  if (!isUnsentDraft(store)) return true;
  // Reading mode saves nothing: the script then stays open too.
  await saveDraftWithin(store, timers);
  if (store.scriptId() !== undefined) return true;
  await tell(unsentDraftKeptText.text, unsentDraftKeptText.title);
  return false;
}

/** What closing or replacing the open script needs of the store. */
export interface LeavableStore extends DraftSavingStore {
  clearScript(): void;
  startNewScript(): void;
}

/** Where leaving a script waits and tells the user why it stays. */
export interface LeavingServices {
  timers: DraftTimers;
  /** Tells the user something in a box. */
  tell: (text: string, title: string) => Promise<unknown>;
}

/** Closes the open script, unless it was never uploaded and could not be saved now. */
export async function closeAccountScript(store: LeavableStore, services: LeavingServices): Promise<void> {
  if (await mayLeaveScript(store, services.timers, services.tell)) store.clearScript();
}

/** Opens a new script in place of the open one, on the same terms as closing it. */
export async function newAccountScript(store: LeavableStore, services: LeavingServices): Promise<void> {
  if (!store.hasDraft() || (await mayLeaveScript(store, services.timers, services.tell))) {
    store.clearScript();
    store.startNewScript();
  }
}
