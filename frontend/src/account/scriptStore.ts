/**
 * `ScriptStore`: the one script open in account mode, its identity on the service, its browser
 * copy, its saving and its scene focus. One store per mounted account view: `createScriptStore`
 * runs the start sequence at once (reopening the last script); `dispose` ends it.
 *
 * Exported API (what a host uses):
 * - `createScriptStore(deps = programScriptStoreDeps())` → `ScriptStore`;
 * - text and identity: `fullScript()`, `scriptId()`, `projectId()`, `revisionNumber()`,
 *   `initialContent()`, `hasDraft()`, `loading()`, `reading()` {on, locked}, `toggleReading()`;
 * - opening: `startNewScript()`, `openPersonalScript(id)`, `openProjectScript(projectId)`,
 *   `clearScript()`; set-aside copies (too large to send): `setAsideCopies()`,
 *   `discardSetAside(localId)`;
 * - saving: `saveNow({auto?})`, `saveStatus()` (a `SaveStatus` for the editor; a held autosave
 *   shows "error", or "local" while signed out, until it is resolved), `hold()`,
 *   `restoreVersion(text)`;
 * - scenes: `sceneBoundaries()`, `selectedScenes()`, `setSelectedScenes(list)`,
 *   `focusScene(index?)`, `editorKey()`, and `openEditor()` → {key, content, onChange}: make a
 *   new editor whenever `editorKey()` changes and give it exactly that content and onChange
 *   (`editorText()`/`handleTextChange(text)` are the same for the editor made last);
 * - `loadEpoch()`, `editRange()`, `dispose()`.
 * Notices go through `showToast` (storeNotices.ts); `StoreNotices` (StoreNotices.tsx) displays them.
 */
import { scriptStoreKeys, utf8ByteLength, newLocalId, type DraftMeta, type LocalScriptEntry } from './browserCopies';
import { createSceneFocus, type EditorBinding, type SceneFocus } from './sceneFocus';
import { createSaving, maxSaveBytes, type SaveOptions } from './scriptSaving';
import { createStoreCore, serverScriptOf, type HoldReason, type ScriptStoreDeps, type ServerScript } from './scriptStoreCore';
import type { SaveStatus } from '../editor/editorTypes';
import { programScriptStoreDeps } from './scriptStoreDeps';

export type { ScriptStoreDeps, HoldReason, ServerScript, EditorBinding };

/** The scene members of the store (sceneFocus.ts). */
type StoreSceneMembers = Omit<SceneFocus, 'resetSceneSelection' | 'restoreFocusedScene'>;

export interface ScriptStore extends StoreSceneMembers {
  fullScript(): string;
  scriptId(): string | undefined;
  projectId(): string | undefined;
  revisionNumber(): number;
  initialContent(): string | undefined;
  hasDraft(): boolean;
  loading(): boolean;
  reading(): { on: boolean; locked: boolean };
  toggleReading(): void;
  startNewScript(): void;
  openPersonalScript(id: string): Promise<void>;
  openProjectScript(projectId: string): Promise<void>;
  clearScript(): void;
  setAsideCopies(): LocalScriptEntry[];
  discardSetAside(localId: string): void;
  saveNow(options?: SaveOptions): Promise<void>;
  saveStatus(): SaveStatus;
  hold(): HoldReason | undefined;
  restoreVersion(text: string): Promise<boolean>;
  loadEpoch(): number;
  /** Resolves when the start sequence has returned. */
  started: Promise<void>;
  dispose(): void;
}

/** Answers that mean the service has no such script for this account: a draft may be adopted anew. */
const goneStatuses = new Set([403, 404, 410]);

export const openNotices = {
  couldNotOpen: 'That script could not be opened.',
  setAside: 'The copy of this script in this browser was too large to save. The saved copy is open. Your copy is kept in this browser.',
  adopted: 'Your draft is now saved to your account.',
} as const;

export function createScriptStore(deps: ScriptStoreDeps = programScriptStoreDeps()): ScriptStore {
  const core = createStoreCore(deps);
  const { storage, send, report, showToast } = deps;
  const keys = scriptStoreKeys;
  const focus = createSceneFocus(core, () => {
    saving.noteChange();
    if (deps.page.hidden()) void saving.flushPending();
  });
  const saving = createSaving(core, () => focus.focusScene(undefined));
  core.flushPending = saving.flushPending;

  const encode = encodeURIComponent;
  const withLoading = async (work: () => Promise<void>) => {
    core.loadingCount.set(core.loadingCount.get() + 1);
    try {
      await work();
    } finally {
      core.loadingCount.set(core.loadingCount.get() - 1);
    }
  };

  const readMeta = (): DraftMeta | undefined => {
    const stored = storage.storageGet(keys.draftMeta);
    if (typeof stored !== 'string') return undefined;
    try {
      const meta: unknown = JSON.parse(stored);
      return typeof meta === 'object' && meta !== null && !Array.isArray(meta) ? (meta as DraftMeta) : undefined;
    } catch (failure) {
      report(failure, 'script-editor:read-draft-meta');
      return undefined;
    }
  };

  /** The unsaved copy of a script: the draft when it names the script, else its browser copy. */
  const dirtyCopyOf = (scriptId: string): { text: string; localId?: string; baseUpdatedAt?: unknown } | undefined => {
    const meta = readMeta();
    const draft = storage.storageGet(keys.draft);
    if (meta?.dirty && meta.scriptId === scriptId && typeof draft === 'string') return { text: draft, localId: meta.localId, baseUpdatedAt: meta.baseUpdatedAt };
    const entry = core.copies.find(scriptId);
    const copy = entry?.dirty ? core.copies.readOne(entry.localId) : undefined;
    return copy ? { text: copy.text, localId: entry!.localId, baseUpdatedAt: copy.entry.baseUpdatedAt } : undefined;
  };

  const takeServerIdentity = (script: ServerScript) => {
    core.baseText = script.content;
    core.lastSavedLength = script.content.length;
    core.viewOnly.set(script.canEdit === false);
    core.scriptId.set(script.id);
    core.revisionNumber.set(typeof script.revisionNumber === 'number' ? script.revisionNumber : 1);
    core.initialContent.set(script.content);
  };

  const openLoadedScript = (script: ServerScript) => {
    void saving.flushPending();
    const meta = readMeta();
    core.localId = core.copies.find(script.id)?.localId ?? (meta?.scriptId === script.id ? meta.localId : undefined);
    takeServerIdentity(script);
    const copy = core.viewOnly.get() ? undefined : dirtyCopyOf(script.id);
    let usable = copy;
    if (copy && utf8ByteLength(copy.text) > maxSaveBytes) {
      const bytes = utf8ByteLength(copy.text);
      report(new Error(`Browser copy of script ${script.id} set aside: ${bytes} bytes`), 'script-editor:open-draft-too-large');
      showToast(openNotices.setAside, 'info');
      // The oversized copy moves out of the way, so the draft write of the opened text cannot replace it.
      core.copies.write(
        { localId: newLocalId(deps.now(), deps.random()), scriptId: script.id, baseUpdatedAt: copy.baseUpdatedAt, dirty: true, revisionNumber: core.revisionNumber.get(), setAside: true },
        copy.text,
        deps.now(),
      );
      if (copy.localId !== undefined) core.copies.remove(copy.localId);
      if (copy.localId === core.localId) core.localId = undefined;
      usable = undefined;
    }
    if (usable && usable.text !== script.content) {
      core.text.set(usable.text);
      core.baseTime = usable.baseUpdatedAt;
      if (usable.baseUpdatedAt === undefined || usable.baseUpdatedAt !== script.updatedAt) core.baseText = undefined;
      core.resetSceneSelection();
      if (!core.reading().on) void saving.saveNow({ auto: true });
      return;
    }
    core.text.set(script.content);
    core.resetSceneSelection();
    core.baseTime = script.updatedAt;
  };

  const forgetProjectScript = () => {
    storage.storageRemove(keys.projectScriptId);
    storage.storageRemove(keys.projectScriptProject);
  };

  const restoreBrowserDraft = () => {
    const draft = storage.storageGet(keys.draft);
    if (typeof draft !== 'string') return;
    core.localId = readMeta()?.localId;
    core.text.set(draft);
    core.open.set(true);
    core.resetSceneSelection();
  };

  /** The draft restored with the identity its meta names, when a transient failure kept the service from answering. */
  const restoreWithIdentity = (scriptId: string) => {
    restoreBrowserDraft();
    const meta = readMeta();
    if (meta?.scriptId !== scriptId) return;
    core.scriptId.set(scriptId);
    core.baseTime = meta.baseUpdatedAt;
  };

  let sessionUserAsked: Promise<unknown> | undefined;
  const adoptDraft = async () => {
    if (core.scriptId.get() !== undefined || core.projectId.get() !== undefined || core.text.get().trim() === '') return;
    sessionUserAsked ??= deps.sessionUser('script-editor:adopt-draft');
    if (!(await sessionUserAsked)) return;
    await saving.saveNow();
    if (core.scriptId.get() !== undefined) showToast(openNotices.adopted, 'success');
  };

  let shortcutInstalled = false;
  const onKey = (event: Event) => {
    const key = event as KeyboardEvent;
    if ((key.ctrlKey || key.metaKey) && key.key === 's' && !key.shiftKey && !key.altKey) {
      key.preventDefault();
      void saving.saveNow();
    }
  };
  const installShortcut = () => {
    if (shortcutInstalled) return;
    shortcutInstalled = true;
    deps.page.addEventListener('keydown', onKey);
  };
  const onHidden = () => {
    if (deps.page.hidden()) void saving.flushPending();
  };
  const onLeave = () => void saving.flushPending();

  const getScript = async (path: string) => {
    const answer = await send('GET', path);
    return { status: answer.status, script: answer.ok ? serverScriptOf(answer.body) : undefined };
  };

  const start = async () => {
    core.readingFlag.set(storage.storageGet(keys.reading) === '1');
    deps.page.addEventListener('visibilitychange', onHidden);
    deps.page.addEventListener('pagehide', onLeave);
    const storedId = storage.storageGet(keys.projectScriptId);
    const storedProject = storage.storageGet(keys.projectScriptProject);
    const projectScriptId = typeof storedId === 'string' ? storedId : undefined;
    const project = typeof storedProject === 'string' ? storedProject : undefined;
    core.copies.prune(readMeta()?.localId);
    if (project !== undefined && projectScriptId === undefined) {
      core.projectId.set(project);
      core.pendingProject = project;
    }
    if (project !== undefined && projectScriptId !== undefined) {
      core.projectId.set(project);
      installShortcut();
      let status: number | undefined;
      try {
        const answer = await getScript(`/api/script?projectId=${encode(project)}&id=${encode(projectScriptId)}`);
        status = answer.status;
        if (answer.script) {
          openLoadedScript(answer.script);
          focus.restoreFocusedScene();
          return;
        }
      } catch (failure) {
        report(failure, 'script-editor:load');
      }
      if (status === undefined || !goneStatuses.has(status)) {
        // The service did not say the script is gone: it stays the open project script.
        restoreWithIdentity(projectScriptId);
        if (status === 401) core.hold.set('signed-out');
        return;
      }
      forgetProjectScript();
    }
    const meta = readMeta();
    if (project === undefined && typeof meta?.scriptId === 'string' && meta.projectId === undefined) {
      installShortcut();
      let status: number | undefined;
      try {
        const answer = await getScript(`/api/script?id=${encode(meta.scriptId)}`);
        status = answer.status;
        if (answer.script) {
          openLoadedScript(answer.script);
          core.open.set(true);
          return;
        }
      } catch (failure) {
        report(failure, 'script-editor:load-personal');
      }
      if (status === undefined || !goneStatuses.has(status)) {
        // Signed out or not reached: the draft keeps its identity, so no second script is made of it.
        restoreWithIdentity(meta.scriptId);
        if (status === 401) core.hold.set('signed-out');
        return;
      }
      restoreBrowserDraft();
      await adoptDraft();
      return;
    }
    restoreBrowserDraft();
    installShortcut();
    await adoptDraft();
  };

  /** The open script's text and identity dropped, its pending work flushed first. */
  const leaveOpenScript = () => {
    void saving.flushPending();
    core.baseText = undefined;
    core.lastSavedLength = undefined;
    core.viewOnly.set(false);
    core.scriptId.set(undefined);
    core.revisionNumber.set(1);
    core.pendingProject = undefined;
    core.initialContent.set(undefined);
    core.text.set('');
  };

  const startNewScript = () => {
    leaveOpenScript();
    core.readingFlag.set(false);
    storage.storageSet(keys.reading, '0');
    storage.storageRemove(keys.sceneHeading);
    core.baseTime = undefined;
    core.localId = newLocalId(deps.now(), deps.random());
    core.writeDraft(true);
    core.open.set(true);
    core.resetSceneSelection();
  };

  const openPersonalScript = (id: string) =>
    withLoading(async () => {
      try {
        const { script } = await getScript(`/api/script?id=${encode(id)}`);
        if (!script) {
          showToast(openNotices.couldNotOpen, 'error');
          return;
        }
        core.projectId.set(undefined);
        core.pendingProject = undefined;
        forgetProjectScript();
        openLoadedScript(script);
        core.open.set(true);
        core.writeDraft(core.text.get() !== script.content);
      } catch (failure) {
        report(failure, 'script-editor:open-personal');
        showToast(openNotices.couldNotOpen, 'error');
      }
    });

  const openProjectScript = (projectId: string) =>
    withLoading(async () => {
      try {
        const list = await send('GET', `/api/script?projectId=${encode(projectId)}`);
        const data = list.ok && typeof list.body === 'object' && list.body !== null ? (list.body as { data?: unknown }).data : undefined;
        if (!Array.isArray(data) || data.length === 0) return;
        const chosen = (data.find((entry) => entry?.isSides !== true) ?? data[0]) as { id?: unknown };
        if (typeof chosen?.id !== 'string') return;
        const { script } = await getScript(`/api/script?projectId=${encode(projectId)}&id=${encode(chosen.id)}`);
        if (!script) return;
        void saving.flushPending();
        takeServerIdentity(script);
        // Its own browser copy (never the previous script's) and its own base time.
        const copy = core.copies.find(script.id);
        core.localId = copy && !copy.dirty ? copy.localId : newLocalId(deps.now(), deps.random());
        core.baseTime = script.updatedAt;
        core.text.set(script.content);
        core.resetSceneSelection();
        core.projectId.set(projectId);
        storage.storageSet(keys.projectScriptId, script.id);
        storage.storageSet(keys.projectScriptProject, projectId);
      } catch (failure) {
        report(failure, 'script-editor:auto-load-scene');
      }
    });

  const clearScript = () => {
    leaveOpenScript();
    core.resetSceneSelection();
    core.projectId.set(undefined);
    core.open.set(false);
    forgetProjectScript();
    storage.storageRemove(keys.draft);
    storage.storageRemove(keys.draftMeta);
    core.baseTime = undefined;
    core.localId = undefined;
    if (core.hold.get() !== 'signed-out') core.hold.set(undefined);
    saving.cancelAutosave();
  };

  const started = start()
    .catch((failure) => report(failure, 'script-editor:start'))
    .finally(() => core.loadingCount.set(core.loadingCount.get() - 1));

  return {
    fullScript: core.text.get,
    scriptId: core.scriptId.get,
    projectId: core.projectId.get,
    revisionNumber: core.revisionNumber.get,
    initialContent: core.initialContent.get,
    hasDraft: () => core.scriptId.get() !== undefined || core.text.get() !== '' || core.open.get(),
    loading: () => core.loadingCount.get() > 0,
    reading: core.reading,
    toggleReading() {
      if (core.viewOnly.get()) return;
      const on = !core.readingFlag.get();
      if (on) void saving.flushPending();
      core.readingFlag.set(on);
      storage.storageSet(keys.reading, on ? '1' : '0');
    },
    startNewScript,
    openPersonalScript,
    openProjectScript,
    clearScript,
    setAsideCopies: () => core.copies.read().filter((entry) => entry.setAside),
    discardSetAside(localId) {
      if (core.copies.read().some((entry) => entry.localId === localId && entry.setAside)) core.copies.remove(localId);
    },
    saveNow: saving.saveNow,
    saveStatus: saving.shownStatus,
    hold: core.hold.get,
    restoreVersion: saving.restoreVersion,
    sceneBoundaries: focus.sceneBoundaries,
    selectedScenes: focus.selectedScenes,
    setSelectedScenes: focus.setSelectedScenes,
    focusScene: focus.focusScene,
    editorKey: focus.editorKey,
    openEditor: focus.openEditor,
    editorText: focus.editorText,
    handleTextChange: focus.handleTextChange,
    loadEpoch: core.loadEpoch.get,
    editRange: focus.editRange,
    started,
    dispose() {
      saving.cancelAutosave();
      saving.flushPending();
      deps.page.removeEventListener('keydown', onKey);
      deps.page.removeEventListener('visibilitychange', onHidden);
      deps.page.removeEventListener('pagehide', onLeave);
    },
  };
}
