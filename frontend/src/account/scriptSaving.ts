/**
 * Saving an account script: the draft write one second after a change, the autosave (5 s after
 * the last change, at most 30 s after the first), one save talking to the service at a time
 * with later requests folded into one follow-up, delta saves (PATCH with SHA-256 digests of the
 * base and the result) or whole saves (PUT), the holds (too large, growth, conflict, signed
 * out) and the rebase of a refused delta onto the server's newer text, at most three times.
 *
 * Exported API: `createSaving(core)` → `Saving` {`saveNow`, `shownStatus`, `noteChange`,
 * `flushPending`, `restoreVersion`, `cancelAutosave`}; the limits (`maxSaveBytes`, …).
 */
import type { SaveStatus } from '../editor/editorTypes';
import type { EditOp } from './editOps';
import { rebaseOps } from './textRebase';
import { diffTextOps } from './textDiff';
import { utf8ByteLength } from './browserCopies';
import { serverScriptOf, type ServerScript, type StoreCore } from './scriptStoreCore';
import { scriptStoreKeys } from './browserCopies';

export const draftWriteDelayMs = 1_000;
export const autosaveDelayMs = 5_000;
export const autosaveLongestWaitMs = 30_000;
/** Largest text sent to the service, in UTF-8 bytes. */
export const maxSaveBytes = 1_500_000;
export const growthFactor = 2;
export const growthUnits = 100_000;
export const maxDeltaOps = 100;
export const maxRebases = 3;
export const statusClearMs = 2_000;

export const noticeTexts = {
  tooLarge: 'This script is too large to save. It is kept in this browser; check it for repeated pages.',
  growth: 'Autosave paused: this script is more than twice the size it was at the last save. Check it, then press Save to keep it.',
  conflict: 'This script was changed somewhere else. Press Save to keep your version, or reload to get the other one.',
  merged: 'Changes saved on another device were merged into this script.',
  signedOut: 'You are signed out, so this script was not saved to your account. Your changes are kept in this browser.',
  otherVersionKept: 'The version saved on another device was kept as a separate script in your account.',
  otherVersionNotKept: 'The version saved on another device could not be kept, so yours was not saved over it. Your changes are kept in this browser.',
} as const;

export interface SaveOptions {
  auto?: boolean;
  rebases?: number;
}

export interface Saving {
  /** Saves now, or folds into the follow-up of the save in flight; answers when the flight ends. */
  saveNow(options?: SaveOptions): Promise<void>;
  /** The status the editor shows: a held autosave never shows as clean. */
  shownStatus(): SaveStatus;
  /** After an accepted change: the draft write and the autosave are scheduled. */
  noteChange(): void;
  flushPending(): Promise<void> | void;
  restoreVersion(text: string): Promise<boolean>;
  cancelAutosave(): void;
}

/** Twice the changed units at most the base's length, and at most 100 operations. */
function deltaWorthSending(base: string, ops: readonly EditOp[]): boolean {
  if (ops.length > maxDeltaOps) return false;
  const changed = ops.reduce((sum, op) => sum + op.del + op.ins.length, 0);
  return 2 * changed <= base.length;
}

export function createSaving(core: StoreCore, focusWhole: () => void): Saving {
  const { deps } = core;
  let draftTimer: unknown;
  let autosaveTimer: unknown;
  let statusTimer: unknown;
  let firstChangeAt: number | undefined;
  let inFlight: Promise<void> | undefined;
  let followUp: { auto: boolean } | undefined;

  const cancelDraftWrite = () => {
    if (draftTimer !== undefined) deps.clearTimeout(draftTimer);
    draftTimer = undefined;
  };
  core.cancelDraftWrite = cancelDraftWrite;

  const cancelAutosave = () => {
    if (autosaveTimer !== undefined) deps.clearTimeout(autosaveTimer);
    autosaveTimer = undefined;
  };

  const setStatus = (status: SaveStatus) => {
    if (status === 'saving') {
      core.status.set('saving');
      return;
    }
    if (statusTimer !== undefined) deps.clearTimeout(statusTimer);
    statusTimer = undefined;
    core.status.set(status);
    if (status === 'saved' || status === 'local' || status === 'error') {
      statusTimer = deps.setTimeout(() => {
        statusTimer = undefined;
        core.status.set('');
      }, statusClearMs);
    }
  };

  const scheduleDraftWrite = () => {
    cancelDraftWrite();
    draftTimer = deps.setTimeout(() => {
      draftTimer = undefined;
      core.writeDraft(true);
    }, draftWriteDelayMs);
  };

  const scheduleAutosave = () => {
    cancelAutosave();
    if (core.hold.get() !== undefined || core.reading().on) return;
    const now = deps.now();
    firstChangeAt ??= now;
    const delay = Math.max(0, Math.min(autosaveDelayMs, firstChangeAt + autosaveLongestWaitMs - now));
    autosaveTimer = deps.setTimeout(() => {
      autosaveTimer = undefined;
      void saveNow({ auto: true });
    }, delay);
  };

  /** Whether the text holds changes no save has taken yet. */
  const unsaved = () => (core.baseText !== undefined ? core.text.get() !== core.baseText : core.text.get().trim() !== '');

  const flushPending = (): Promise<void> | void => {
    if (autosaveTimer !== undefined) {
      cancelAutosave();
      return saveNow({ auto: true });
    }
    if (draftTimer !== undefined) core.writeDraft(true);
  };

  const markCopySaved = (localId: string | undefined, sent: string, saved: ServerScript) => {
    if (localId === undefined) return;
    const copy = core.copies.readOne(localId);
    if (!copy) return;
    core.copies.write(
      { ...copy.entry, scriptId: copy.entry.scriptId ?? saved.id, baseUpdatedAt: saved.updatedAt, dirty: copy.text !== sent },
      copy.text,
      copy.entry.updatedAt,
    );
  };

  const forgetScriptId = () => {
    core.pendingProject = core.projectId.get();
    core.scriptId.set(undefined);
    deps.storage.storageRemove(scriptStoreKeys.projectScriptId);
  };

  const hold = (reason: 'too-large' | 'growth' | 'conflict', notice: string) => {
    core.hold.set(reason);
    deps.showToast(notice, 'error');
    setStatus('error');
  };

  /**
   * Before a save that replaces the server's copy without its base (after a conflict): the
   * server's copy, when it differs from the text being saved, is first kept as a script of its
   * own in the account. Answers whether the save may go on.
   */
  const keepOtherVersion = async (id: string, text: string): Promise<boolean> => {
    try {
      const current = await deps.send('GET', `/api/script?id=${encodeURIComponent(id)}`);
      if (current.status === 404) return true;
      const server = current.ok ? serverScriptOf(current.body) : undefined;
      if (!server || typeof server.content !== 'string') return false;
      if (server.content === text || server.content === core.baseText) return true;
      const kept = await deps.send('PUT', '/api/script', { content: server.content });
      if (!kept.ok || !serverScriptOf(kept.body)) return false;
      deps.showToast(noticeTexts.otherVersionKept, 'info');
      return true;
    } catch (failure) {
      deps.report(failure, 'script-editor:keep-other-version');
      return false;
    }
  };

  const mergeAfterConflict = async (id: string, baseText: string, epoch: number, count: number): Promise<boolean> => {
    let server: ServerScript | undefined;
    try {
      const answer = await deps.send('GET', `/api/script?id=${encodeURIComponent(id)}`);
      server = answer.ok ? serverScriptOf(answer.body) : undefined;
    } catch (failure) {
      deps.report(failure, 'script-editor:merge');
      return false;
    }
    if (!server || typeof server.content !== 'string' || core.loadEpoch.get() !== epoch) return false;
    // The store's text now, with whatever was typed while the save was out (the editor's edits it
    // has not reported yet included: the merge replaces its text), is what is carried over.
    deps.flushEditors();
    const local = core.text.get();
    const rebased = rebaseOps(baseText, diffTextOps(baseText, local, { mergeGap: 0 }), server.content);
    if (!rebased.ok) return false;
    const wasWhole = core.selection.get().length === 0;
    core.baseText = server.content;
    core.lastSavedLength = server.content.length;
    core.baseTime = server.updatedAt;
    core.text.set(rebased.text);
    core.resetSceneSelection();
    if (wasWhole) focusWhole();
    deps.showToast(noticeTexts.merged, 'info');
    await saveAttempt({ auto: true, rebases: count });
    return true;
  };

  const saveAttempt = async (options: SaveOptions): Promise<void> => {
    cancelAutosave();
    firstChangeAt = undefined;
    if (core.reading().on) return;
    const auto = options.auto === true;
    const text = core.text.get();
    core.writeDraft(true);

    const bytes = utf8ByteLength(text);
    if (bytes > maxSaveBytes) {
      deps.report(new Error(`Script save held: ${bytes} bytes is over the ${maxSaveBytes} cap`), 'script-editor:save-too-large');
      hold('too-large', noticeTexts.tooLarge);
      return;
    }
    const last = core.lastSavedLength;
    if (auto && last !== undefined && text.length > growthFactor * last && text.length - last > growthUnits) {
      deps.report(new Error(`Script autosave held: grew from ${last} to ${text.length} characters`), 'script-editor:autosave-growth');
      hold('growth', noticeTexts.growth);
      return;
    }
    setStatus('saving');

    const scriptId = core.scriptId.get();
    const epoch = core.loadEpoch.get();
    const localId = core.localId;
    const withBase = scriptId !== undefined && (auto || core.hold.get() !== 'conflict');
    const baseTime = withBase && core.baseTime !== undefined ? core.baseTime : undefined;
    const project = scriptId === undefined ? core.pendingProject : undefined;
    const baseText = withBase ? core.baseText : undefined;

    try {
      if (scriptId !== undefined && !withBase && !(await keepOtherVersion(scriptId, text))) {
        if (core.loadEpoch.get() !== epoch) return setStatus('');
        deps.showToast(noticeTexts.otherVersionNotKept, 'error');
        return setStatus('error');
      }

      let answer;
      if (scriptId !== undefined && baseText !== undefined) {
        const ops = diffTextOps(baseText, text);
        if (deltaWorthSending(baseText, ops)) {
          const [base, result] = await Promise.all([deps.digest(baseText), deps.digest(text)]);
          const patch = await deps.send('PATCH', '/api/script', { id: scriptId, base, result, ops });
          if (patch.status === 400 || patch.status === 422) {
            deps.report(new Error(`Script patch refused: ${patch.status}`), 'script-editor:patch');
          } else {
            answer = patch;
          }
        }
      }
      answer ??= await deps.send('PUT', '/api/script', {
        ...(scriptId !== undefined ? { id: scriptId } : {}),
        content: text,
        ...(project !== undefined ? { projectId: project } : {}),
        ...(baseTime !== undefined ? { baseUpdatedAt: baseTime } : {}),
      });
      const saved = answer.ok ? serverScriptOf(answer.body) : undefined;
      if (answer.ok && !saved) throw new Error('the saved script is missing from the answer');

      if (core.loadEpoch.get() !== epoch) {
        if (saved) markCopySaved(localId, text, saved);
        setStatus('');
        return;
      }
      if (saved) {
        if (core.scriptId.get() === undefined) {
          core.scriptId.set(saved.id);
          if (project !== undefined) {
            deps.storage.storageSet(scriptStoreKeys.projectScriptId, saved.id);
            deps.storage.storageSet(scriptStoreKeys.projectScriptProject, project);
            core.pendingProject = undefined;
          }
        }
        core.baseTime = saved.updatedAt;
        core.baseText = text;
        core.lastSavedLength = text.length;
        core.hold.set(undefined);
        const changed = core.text.get() !== text;
        core.writeDraft(changed);
        if (changed) scheduleAutosave();
        setStatus('saved');
        return;
      }
      switch (answer.status) {
        case 413:
          return hold('too-large', noticeTexts.tooLarge);
        case 409: {
          const count = (options.rebases ?? 0) + 1;
          // A refused save whose base text is known, delta or whole, is rebased onto the server's text.
          if (count <= maxRebases && baseText !== undefined && (await mergeAfterConflict(scriptId!, baseText, epoch, count))) return;
          if (core.loadEpoch.get() !== epoch) return setStatus('');
          return hold('conflict', noticeTexts.conflict);
        }
        case 401:
          core.hold.set('signed-out');
          deps.showToast(noticeTexts.signedOut, 'error');
          return setStatus('local');
        default:
          if (answer.status === 404) {
            if (scriptId !== undefined) forgetScriptId();
            else core.pendingProject = undefined;
          }
          deps.report(new Error(`Script save failed: ${answer.status}`), 'script-editor:save');
          return setStatus('error');
      }
    } catch (failure) {
      deps.report(failure, 'script-editor:save');
      setStatus('error');
    }
  };

  const saveNow = (options: SaveOptions = {}): Promise<void> => {
    if (inFlight) {
      cancelAutosave();
      if (!core.reading().on) core.writeDraft(true);
      followUp = { auto: (followUp?.auto ?? true) && options.auto === true };
      return inFlight;
    }
    const epoch = core.loadEpoch.get();
    const flight = saveAttempt(options).finally(() => {
      inFlight = undefined;
      const next = followUp;
      followUp = undefined;
      if (next && core.loadEpoch.get() === epoch) void saveNow(next);
      // A follow-up dropped because the script was replaced or merged: what it would have
      // saved is not left waiting for the next keystroke.
      else if (next && unsaved()) scheduleAutosave();
    });
    inFlight = flight;
    return flight;
  };

  const restoreVersion = async (text: string): Promise<boolean> => {
    if (core.scriptId.get() === undefined || core.reading().on) return false;
    const epoch = core.loadEpoch.get();
    const id = core.scriptId.get();
    await saveNow();
    if (core.loadEpoch.get() !== epoch || core.scriptId.get() !== id) return false;
    const wasWhole = core.selection.get().length === 0;
    core.text.set(text);
    core.resetSceneSelection();
    if (wasWhole) focusWhole();
    await saveNow();
    return true;
  };

  return {
    saveNow,
    shownStatus: () => {
      const status = core.status.get();
      const held = core.hold.get();
      if (status !== '' || held === undefined) return status;
      return held === 'signed-out' ? 'local' : 'error';
    },
    noteChange: () => {
      scheduleDraftWrite();
      scheduleAutosave();
    },
    flushPending,
    restoreVersion,
    cancelAutosave,
  };
}
