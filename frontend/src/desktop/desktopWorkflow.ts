/**
 * The desktop document workflow of the files place: the open document and its
 * generation, saving and autosave, the untitled draft, export and print, the
 * unsaved-changes guard, the recent list with its bookmarks, the window title
 * and menu, the close request, and the files handed over by the shell.
 *
 * It is plain state with explicit effects and no DOM, so that tests drive it
 * over a fake platform and a fake clock; `DesktopApp` draws it.
 */
import type { OpenedScript, ScriptFileSource, ScriptImportDeps } from '../files/importScript';
import { openScriptFile, scriptImportDeps, UnsupportedScriptFileError } from '../files/importScript';
import { PdfReadCancelledError } from '../files/pdfExtract';
import type { ReportMetadata, ReportSeverity } from '../diagnostics/reportError';
import { trimWhitespace } from '../model/whitespace';
import {
  type DesktopDocument,
  documentDisplayName,
  documentFromFile,
  isAutosavable,
  isDirty,
  isSavable,
  markSaved,
  type OnDiskText,
  suggestedFileName,
  untitledDocument,
  windowTitleOf,
  withText,
} from './desktopDocument';
import type { CloseRequest, DesktopPlatform, FileFilter } from './desktopPlatform';
import { encodingNotice } from './encodingNotice';
import { fileNameOf } from './fileNames';
import { createDialogFolders } from './dialogFolders';
import { trackModalDialogs } from './modalDialogs';
import { createMenuUpdater, type ExportFormat, type MenuHandlers } from './nativeMenu';
import { bookmarksFromStored, keepBookmarks, recentFromStored, rememberRecent } from './recentFiles';
import { createDocumentRecovery, recoverySourceOf, type RestoreMode } from './recoveryCopies';
import { askBeforeRewrite } from './rewriteConfirm';
import { goOnDespiteUnprintable } from './unprintableNotice';
import { withPdfReadingLimit } from './pdfReadingLimit';
import { firstSheetOrAfter, type LaunchFile } from './launchFile';

/** What the workflow writes files with, fetched on its first use. */
export type ScriptWriting = typeof import('./scriptWriting');

/** The program's own writing of script files. */
export const programScriptWriting = (): Promise<ScriptWriting> => import('./scriptWriting');

/** Local-storage keys of the files place. */
export const desktopStorageKeys = Object.freeze({
  recent: 'tessaline-desktop-recent',
  bookmarks: 'tessaline-desktop-bookmarks',
  draft: 'tessaline-desktop-draft',
  reading: 'tessaline-desktop-reading',
});

/** Whether the window starts in reading mode: as the writer left it. */
export function readingAtStart(storage: Pick<DesktopStorage, 'storageGetJSON'>): boolean {
  return storage.storageGetJSON(desktopStorageKeys.reading, false) === true;
}

/** The event by which the shell hands over the files of a later launch. */
export const openFilesEvent = 'tessaline://open-files';
/** Quiet time after the last change before a savable document is saved. */
export const autosaveDelayMs = 1200;
/** The longest a savable document stays unsaved while the writer types without a pause. */
export const autosaveMaxWaitMs = 5000;
/** The longest the opening of the launch script waits for its first sheet to be painted. */
export const standInWaitMs = 250;
/** How long the save status shows "saved". */
export const savedStatusMs = 2000;

/** The files place's save status: none, "saving" or "saved". */
export type DesktopSaveStatus = '' | 'saving' | 'saved';

/** What the feedback form answered when asked to open. */
export type FeedbackAnswer = 'opened' | 'offline' | 'unavailable';

/** A pending unsaved-changes question: its title and the action it guards. */
export interface GuardRequest {
  readonly title: string;
  readonly run: () => void | Promise<unknown>;
}

/** The guard dialog's three answers. */
export type GuardAnswer = 'save' | 'discard' | 'cancel';

/** A timer service; the page's by default, a fake clock in tests. */
export interface DesktopTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** The storage helpers the workflow uses (they never throw). */
export interface DesktopStorage {
  storageGetJSON<D>(key: string, fallback: D): unknown;
  storageSetJSON(key: string, value: unknown): void;
  storageRemove(key: string): void;
  /** The text stored under the key as it is; undefined when there is none. */
  storageGet(key: string): string | undefined;
  storageSet(key: string, value: string): void;
}

/** Everything the workflow reaches outside itself. */
export interface DesktopWorkflowDeps {
  readonly platform: DesktopPlatform;
  readonly storage: DesktopStorage;
  readonly timers: DesktopTimers;
  /** The error-report sink. */
  report(failure: unknown, operation: string, metadata?: ReportMetadata, severity?: ReportSeverity): void;
  /** Runs work inside a named flight marker. */
  flight<T>(operation: string, metadata: ReportMetadata, work: () => Promise<T>): Promise<T>;
  /** The PDF of a script text, for export and print. */
  renderPdf(text: string): Promise<Uint8Array>;
  /** The characters of a script text that its PDF cannot show, named before an export or print; none asked when absent. */
  unprintablePdfCharacters?(text: string): Promise<readonly string[]>;
  /** Asks the mounted editor for the change it has not reported yet (it reports through `editorChanged`). */
  takePendingEdit(): void;
  /** Opens the feedback form for a problem report. */
  openFeedback(): Promise<FeedbackAnswer>;
  /** The feedback service's host name, named when offline (known only once the settings are read). */
  feedbackHost(): string;
  readonly importDeps?: ScriptImportDeps;
  readonly openScriptFile?: (source: ScriptFileSource, deps: ScriptImportDeps) => Promise<OpenedScript>;
  /** What saves and exports write with; `programScriptWriting` by default. */
  readonly scriptWriting?: () => Promise<ScriptWriting>;
  /** The page was loaded again after its process ended: the document open then is opened again, with its unsaved text. */
  readonly afterCrash?: boolean;
  /** The time in milliseconds, for the recovery copies; the page's clock by default. */
  readonly now?: () => number;
  /** The account place: its branches of the menu's actions and its step of the close request. */
  readonly place?: PlaceHooks;
  /** The files named on the command line, taken and being read since the page started. */
  readonly launch?: LaunchFile;
}

/** The workflow's steps that the account place's actions reuse. */
export interface WorkflowSteps {
  /** Exports the text, the dialog proposing `fileName` in the last folder used. */
  exportText(text: string, format: ExportFormat, fileName: string): Promise<void>;
  printText(text: string, jobName: string): Promise<void>;
  /** Wraps an action as the menu's are: refused under a modal dialog, after the editor's pending change. */
  typed<A extends unknown[]>(action: (...args: A) => Promise<unknown>): (...args: A) => Promise<unknown>;
}

/** What another place adds to the files place's workflow. */
export interface PlaceHooks {
  /** The menu's actions: the files place's, or the other place's where it takes them. */
  handlers(files: MenuHandlers, steps: WorkflowSteps): MenuHandlers;
  /** A file is about to be opened (it is opened in the files place). */
  opening(): void;
  /** The first step of the close request; true when it took the request. */
  closeRequested(request: CloseRequest): boolean;
}

/** The observable state of the workflow. */
export interface DesktopState {
  readonly document: DesktopDocument | null;
  /** Grows by one each time a document is put in place; the editor is keyed on it. */
  readonly generation: number;
  readonly recent: readonly string[];
  readonly saveStatus: DesktopSaveStatus;
  readonly guardRequest: GuardRequest | null;
  readonly reading: boolean;
}

/** The workflow as `DesktopApp` uses it. */
export interface DesktopWorkflow {
  state(): DesktopState;
  /** Calls `listener` after every change of the state; answers the function that stops it. */
  subscribe(listener: () => void): () => void;
  readonly handlers: MenuHandlers;
  /** The editor of generation `generation` reported `text`; reports of an older editor are dropped. */
  editorChanged(generation: number, text: string): void;
  answerGuard(answer: GuardAnswer): Promise<void>;
  toggleReading(): void;
  /** Saves the document (to its path, or through Save As); answers whether it was written. */
  save(): Promise<boolean>;
  /** The start after the first render: recent list, pending opens or draft, listeners. */
  start(): Promise<void>;
  /** The window's close request. */
  closeRequested(request: CloseRequest): void;
  /** Stops timers and listeners. */
  dispose(): void;
}

const saveFilters: readonly FileFilter[] = [
  { name: 'Fountain Screenplay', extensions: ['fountain'] },
  { name: 'Final Draft', extensions: ['fdx'] },
  { name: 'Plain Text', extensions: ['txt'] },
];
const openFilters: readonly FileFilter[] = [
  { name: 'Screenplays', extensions: ['fountain', 'txt', 'fdx', 'pdf'] },
  { name: 'All Files', extensions: ['*'] },
];
const exportFilters: Readonly<Record<ExportFormat, FileFilter>> = {
  pdf: { name: 'PDF', extensions: ['pdf'] },
  fountain: { name: 'Fountain Screenplay', extensions: ['fountain'] },
  fdx: { name: 'Final Draft', extensions: ['fdx'] },
};

function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return typeof failure === 'string' ? failure : String(failure);
}

function isBlankText(text: string): boolean {
  return trimWhitespace(text) === '';
}

function pathsOf(payload: unknown): string[] {
  return Array.isArray(payload) ? payload.filter((path): path is string => typeof path === 'string') : [];
}

/** The box shown when a start is handed more than one script. */
export function moreThanOneScriptText(paths: readonly string[]): string {
  const others = paths.slice(1).map(fileNameOf);
  const verb = others.length >= 2 ? 'were' : 'was';
  return `Tessaline opens one script at a time. Opened ${fileNameOf(paths[0])}; ${others.join(', ')} ${verb} not opened.`;
}

/** Makes the workflow over its dependencies; nothing runs until `start`. */
export function createDesktopWorkflow(deps: DesktopWorkflowDeps): DesktopWorkflow {
  const { storage, timers } = deps;
  // Every dialog goes through this platform, so that menu commands wait for none of them.
  const modal = trackModalDialogs(deps.platform, () => state.guardRequest !== null);
  const platform = modal.platform;
  const folders = createDialogFolders(() => state.recent);
  const importFile = deps.openScriptFile ?? openScriptFile;
  const writing = deps.scriptWriting ?? programScriptWriting;
  const listeners = new Set<() => void>();
  const stops: Array<() => void> = [];

  let state: DesktopState = {
    document: null,
    generation: 0,
    recent: [],
    saveStatus: '',
    guardRequest: null,
    reading: readingAtStart(storage),
  };
  let autosaveTimer: unknown = undefined;
  let maxWaitTimer: unknown = undefined;
  const recovery = createDocumentRecovery({
    storage,
    ask: (text, title) => platform.ask(text, { title }),
    now: deps.now ?? Date.now,
    draftKey: desktopStorageKeys.draft,
    nameOf: fileNameOf,
  });
  let statusTimer: unknown = undefined;
  let printing = false;
  let disposed = false;
  let shownTitle: string | undefined;

  function notify(): void {
    for (const listener of [...listeners]) listener();
  }

  /** Applies a change and runs the effects of what it touched. */
  function update(patch: Partial<DesktopState>): void {
    const before = state;
    state = { ...state, ...patch };
    if (state.document !== before.document || state.reading !== before.reading) documentEffects();
    if (state.recent !== before.recent) rebuildMenu();
    showTitle();
    notify();
  }

  function cancelAutosave(): void {
    if (autosaveTimer !== undefined) timers.clearTimeout(autosaveTimer);
    autosaveTimer = undefined;
  }

  function cancelMaxWait(): void {
    if (maxWaitTimer !== undefined) timers.clearTimeout(maxWaitTimer);
    maxWaitTimer = undefined;
  }

  function autosave(): void {
    cancelAutosave();
    cancelMaxWait();
    void save();
  }

  /** Autosave, draft and recovery copy: after every change of the document or of reading mode. */
  function documentEffects(): void {
    cancelAutosave();
    const document = state.document;
    if (document && !disposed && !state.reading) recovery.follow(document);
    if (disposed || !document || state.reading || !isAutosavable(document)) {
      cancelMaxWait();
      return;
    }
    autosaveTimer = timers.setTimeout(autosave, autosaveDelayMs);
    // Quiet time alone never comes while the writer types on; the file is still written this often.
    if (maxWaitTimer === undefined) maxWaitTimer = timers.setTimeout(autosave, autosaveMaxWaitMs);
  }

  function showTitle(): void {
    const title = state.document ? windowTitleOf(state.document) : 'Tessaline';
    if (title === shownTitle || disposed) return;
    shownTitle = title;
    void platform.setTitle(title);
  }

  let updateMenu: ((recent: readonly string[]) => Promise<void>) | undefined;
  function rebuildMenu(): void {
    if (disposed) return;
    updateMenu ??= createMenuUpdater(handlers, (entries) => platform.installMenu(entries), platform.isMac());
    // A failure ends as an unhandled rejection, which the page reports; the old menu stays.
    void updateMenu(state.recent);
  }

  function setStatus(saveStatus: DesktopSaveStatus): void {
    if (statusTimer !== undefined) timers.clearTimeout(statusTimer);
    statusTimer = undefined;
    update({ saveStatus });
  }

  async function errorBox(title: string, failure: unknown): Promise<void> {
    setStatus('');
    await platform.message(failureText(failure), { title, kind: 'error' });
  }

  function putInPlace(document: DesktopDocument): void {
    // The document it replaces was saved or discarded (the guard asked).
    if (state.document) recovery.forget(state.document);
    recovery.noteOpen(document);
    if (statusTimer !== undefined) timers.clearTimeout(statusTimer);
    statusTimer = undefined;
    update({ document, generation: state.generation + 1, saveStatus: '' });
  }

  function remember(path: string): void {
    const recent = rememberRecent(state.recent, path);
    storage.storageSetJSON(desktopStorageKeys.recent, recent);
    update({ recent });
    void platform.invoke<unknown>('bookmark_paths', { paths: [path] }).then(
      (answer) => {
        const first = Array.isArray(answer) ? answer[0] : null;
        const stored = bookmarksFromStored(storage.storageGetJSON(desktopStorageKeys.bookmarks, {}));
        const kept = keepBookmarks(stored, path, typeof first === 'string' ? first : null, state.recent);
        storage.storageSetJSON(desktopStorageKeys.bookmarks, kept);
      },
      (failure) => deps.report(failure, 'tessa.bookmarks.save', { file_name: fileNameOf(path) }, 'warning'),
    );
  }

  /** Opens `path`; a recovery copy newer than the file is offered (or, after a crash, put back). */
  async function openPath(path: string, mode: RestoreMode = 'ask'): Promise<boolean> {
    deps.place?.opening();
    const launched = deps.launch?.sourceFor(path);
    // The first sheet goes on screen before the whole script is read; a window that does not
    // paint (minimised) holds the opening back only so long, and as long again once the sheet
    // is in the page, since reading the script now would keep its frame from being drawn.
    if (launched && deps.launch) {
      await firstSheetOrAfter(deps.launch, timers, standInWaitMs);
      if (deps.launch.painting()) await firstSheetOrAfter(deps.launch, timers, standInWaitMs);
    }
    const source: ScriptFileSource = launched ?? {
      name: fileNameOf(path),
      text: () => platform.invoke<string>('read_text_file', { path }),
      arrayBuffer: () => platform.invoke<ArrayBuffer>('read_binary_file', { path }),
    };
    // Taken before the file is in place: a clean document drops its copy.
    const copy = recovery.copyOf(path);
    let opened: OpenedScript;
    const reading = withPdfReadingLimit(platform, timers, deps.importDeps ?? scriptImportDeps);
    try {
      opened = await importFile(source, reading.deps);
    } catch (failure) {
      deps.launch?.settled(path);
      // The user stopped a reading that took too long; nothing to report.
      if (failure instanceof PdfReadCancelledError) return false;
      if (failure instanceof UnsupportedScriptFileError) {
        await platform.message(failure.message, { title: "Can't open this file", kind: 'warning' });
        return false;
      }
      deps.report(failure, 'tessa.file.open', { file_name: fileNameOf(path) });
      await errorBox(`Couldn't open ${fileNameOf(path)}`, failure);
      // The file is gone or unreadable, its unsaved text is not: it opens without a path.
      if (mode !== 'apply' || !copy) return false;
      putInPlace({ path: null, savedText: '', text: copy.text, openedFrom: path });
      return true;
    } finally {
      reading.done();
    }
    putInPlace(documentFromFile(path, opened));
    deps.launch?.settled(path);
    remember(path);
    const fromFile = state.document;
    const restored = fromFile ? await recovery.restorable(fromFile, copy, mode) : undefined;
    if (restored !== undefined && fromFile && state.document === fromFile) putInPlace(withText(fromFile, restored));
    const notice = encodingNotice(fileNameOf(path), opened);
    if (notice) await platform.message(notice.text, { title: notice.title, kind: 'info' });
    if (opened.notice) await platform.message(opened.notice, { title: 'Some pages were left out', kind: 'warning' });
    return true;
  }

  async function saveTo(path: string): Promise<boolean> {
    const document = state.document;
    if (!document) return false;
    const text = document.text;
    const generation = state.generation;
    setStatus('saving');
    let onDisk: OnDiskText | undefined;
    try {
      await deps.flight('tessa.file.save', { file_name: fileNameOf(path), chars: text.length }, async () => {
        const saved = (await writing()).savedContents(document, path, text);
        onDisk = saved.onDisk;
        return platform.invoke('write_text_file', { path, contents: saved.contents });
      });
    } catch (failure) {
      deps.report(failure, 'tessa.file.save', { file_name: fileNameOf(path) });
      await errorBox("Couldn't save", failure);
      return false;
    }
    if (generation !== state.generation || !state.document) {
      if (state.saveStatus === 'saving') setStatus('');
      return true;
    }
    // Saved under another name: the copy kept under the old one (or the untitled draft) goes.
    if (recoverySourceOf(state.document) !== path) recovery.forget(state.document);
    const saved = markSaved(state.document, { path, text, onDisk });
    update({ document: saved });
    if (!isDirty(saved)) recovery.forget(saved);
    setStatus('saved');
    remember(path);
    statusTimer = timers.setTimeout(() => {
      statusTimer = undefined;
      if (state.saveStatus === 'saved') update({ saveStatus: '' });
    }, savedStatusMs);
    return true;
  }

  async function saveAs(): Promise<boolean> {
    const document = state.document;
    if (!document) return false;
    const chosen = await platform.saveDialog({
      title: 'Save Screenplay',
      defaultPath: folders.startPath(document, suggestedFileName(document, 'fountain')),
      filters: saveFilters,
    });
    if (typeof chosen !== 'string' || chosen === '') return false;
    folders.chosen(chosen);
    return saveTo(chosen);
  }

  async function save(): Promise<boolean> {
    const document = state.document;
    if (!document) return false;
    if (!isSavable(document) || document.path === null) return saveAs();
    // The first save over a file converted on open asks before rewriting it.
    if (document.convertedOnOpen) {
      const answer = await askBeforeRewrite(platform, document.path);
      if (answer === 'saveAs') return saveAs();
      if (answer === 'cancel') return false;
    }
    return saveTo(document.path);
  }

  /** Whether the PDF of `text` goes ahead: the user is told first of characters it cannot show. */
  async function pdfGoesAhead(text: string, action: 'Export' | 'Print'): Promise<boolean> {
    // A failed check leaves the telling to the PDF's own failure.
    const missing = (await deps.unprintablePdfCharacters?.(text).catch(() => [])) ?? [];
    return goOnDespiteUnprintable(platform, missing, action);
  }

  async function exportText(text: string, format: ExportFormat, defaultPath: string): Promise<void> {
    if (isBlankText(text)) return;
    if (format === 'pdf' && !(await pdfGoesAhead(text, 'Export'))) return;
    const chosen = await platform.saveDialog({ title: 'Export Screenplay', defaultPath, filters: [exportFilters[format]] });
    if (typeof chosen !== 'string' || chosen === '') return;
    folders.chosen(chosen);
    const operation = `tessa.export.${format}`;
    try {
      await deps.flight(operation, { file_name: fileNameOf(chosen), chars: text.length }, async () => {
        if (format === 'pdf') {
          const bytes = await deps.renderPdf(text);
          await platform.invoke('write_binary_file', { path: chosen, bytes: Array.from(bytes) });
        } else {
          const contents = format === 'fdx' ? (await writing()).writeFdx(text) : text;
          await platform.invoke('write_text_file', { path: chosen, contents });
        }
      });
    } catch (failure) {
      deps.report(failure, operation, { file_name: fileNameOf(chosen) });
      await errorBox("Couldn't export", failure);
    }
  }

  async function printText(text: string, jobName: string): Promise<void> {
    if (isBlankText(text) || printing) return;
    printing = true;
    try {
      if (!(await pdfGoesAhead(text, 'Print'))) return;
      await deps.flight('tessa.print', { chars: text.length }, async () => {
        const bytes = await deps.renderPdf(text);
        await platform.invoke('print_pdf', { bytes: Array.from(bytes), jobName });
      });
    } catch (failure) {
      deps.report(failure, 'tessa.print', {});
      await errorBox("Couldn't print", failure);
    } finally {
      printing = false;
    }
  }

  async function guard(title: string, run: () => void | Promise<unknown>): Promise<void> {
    // A question already shown keeps its heading and its action (a close request while it is up).
    if (state.guardRequest) return;
    const document = state.document;
    if (document && isDirty(document)) {
      update({ guardRequest: { title, run } });
      return;
    }
    await run();
  }

  function closeDocument(): void {
    if (!state.document) return;
    recovery.forget(state.document);
    recovery.noteOpen(null);
    update({ document: null });
  }

  async function reportProblem(): Promise<void> {
    const answer = await deps.openFeedback();
    if (answer === 'offline') {
      await platform.message(
        `Feedback needs a connection to ${deps.feedbackHost()}. Try again when you're online.`,
        { title: "You're offline", kind: 'info' },
      );
    } else if (answer === 'unavailable') {
      await platform.message("Feedback isn't ready yet. Try again in a moment.", { title: 'Report a Problem', kind: 'info' });
    }
  }

  /**
   * Menu commands and accelerators act on the text as typed up to that moment, and are refused
   * while a modal dialog is shown.
   */
  function typed<A extends unknown[]>(action: (...args: A) => Promise<unknown>): (...args: A) => Promise<unknown> {
    return async (...args: A) => {
      if (modal.shown()) return false;
      deps.takePendingEdit();
      return action(...args);
    };
  }

  const filesHandlers: MenuHandlers = {
    newScript: typed(() => guard('Start a new script?', () => putInPlace(untitledDocument))),
    openScript: typed(() =>
      guard('Open another script?', async () => {
        const chosen = await platform.openDialog({ title: 'Open Screenplay', filters: openFilters });
        if (typeof chosen === 'string' && chosen !== '') {
          folders.chosen(chosen);
          await openPath(chosen);
        }
      }),
    ),
    openRecent: typed((path: string) => guard('Open another script?', () => openPath(path))),
    clearRecent: async () => {
      if (modal.shown()) return;
      storage.storageRemove(desktopStorageKeys.recent);
      update({ recent: [] });
    },
    save: typed(async () => (state.reading ? false : save())),
    saveAs: typed(() => saveAs()),
    exportAs: typed(async (format: ExportFormat) => {
      const document = state.document;
      if (document) await exportText(document.text, format, folders.startPath(document, suggestedFileName(document, format)));
    }),
    print: typed(async () => {
      const document = state.document;
      if (document) await printText(document.text, documentDisplayName(document));
    }),
    closeScript: typed(() => guard('Close this script?', closeDocument)),
    reportProblem: async () => (modal.shown() ? undefined : reportProblem()),
  };
  const handlers: MenuHandlers = deps.place
    ? deps.place.handlers(filesHandlers, {
        exportText: (text, format, fileName) => exportText(text, format, folders.startPath(untitledDocument, fileName)),
        printText,
        typed,
      })
    : filesHandlers;

  async function answerGuard(answer: GuardAnswer): Promise<void> {
    const request = state.guardRequest;
    if (!request) return;
    if (answer === 'cancel') {
      update({ guardRequest: null });
      return;
    }
    if (answer === 'save' && !(await save())) return;
    if (state.guardRequest !== request) return;
    update({ guardRequest: null });
    await request.run();
  }

  function toggleReading(): void {
    const document = state.document;
    if (!state.reading && document && isAutosavable(document)) void save();
    const reading = !state.reading;
    storage.storageSetJSON(desktopStorageKeys.reading, reading);
    update({ reading });
  }

  function editorChanged(generation: number, text: string): void {
    const document = state.document;
    if (!document || generation !== state.generation) return;
    const next = withText(document, text);
    if (next !== document) update({ document: next });
  }

  function closeRequested(request: CloseRequest): void {
    deps.takePendingEdit();
    if (deps.place?.closeRequested(request)) return;
    const document = state.document;
    if (!document || !isDirty(document)) return;
    request.preventDefault();
    void guard('Quit Tessaline?', () => {
      // Reached after Save or after Don't Save: what was discarded does not come back.
      if (state.document) recovery.forget(state.document);
      recovery.noteOpen(null);
      return platform.destroyWindow();
    });
  }

  async function restoreBookmarks(bookmarks: Record<string, string>): Promise<void> {
    const texts = Object.values(bookmarks);
    if (texts.length === 0) return;
    try {
      await platform.invoke('restore_bookmarks', { bookmarks: texts });
    } catch (failure) {
      deps.report(failure, 'tessa.bookmarks.restore', { files: texts.length }, 'warning');
    }
  }

  async function existingRecent(stored: readonly string[]): Promise<void> {
    const exists = await Promise.all(
      stored.map((path) =>
        platform.invoke<unknown>('path_exists', { path }).then(
          (answer) => answer === true,
          () => false,
        ),
      ),
    );
    const recent = stored.filter((_, i) => exists[i]);
    if (recent.length < stored.length) storage.storageSetJSON(desktopStorageKeys.recent, recent);
    update({ recent });
  }

  async function takePendingOpens(): Promise<string[]> {
    let failed: unknown;
    // The paths taken as the page started come first; those queued since follow.
    const early = deps.launch
      ? await deps.launch.taken.catch((failure: unknown): string[] => {
          failed = failure;
          return [];
        })
      : [];
    let later: string[] = [];
    try {
      later = pathsOf(await platform.invoke<unknown>('take_pending_opens'));
    } catch (failure) {
      failed ??= failure;
    }
    if (failed !== undefined) deps.report(failed, 'tessa.open_with.take', {}, 'warning');
    return [...early, ...later];
  }

  function keep(stop: () => void): void {
    if (disposed) stop();
    else stops.push(stop);
  }

  async function start(): Promise<void> {
    const stored = recentFromStored(storage.storageGetJSON(desktopStorageKeys.recent, []));
    const bookmarks = bookmarksFromStored(storage.storageGetJSON(desktopStorageKeys.bookmarks, {}));
    await restoreBookmarks(bookmarks);
    await existingRecent(stored);
    if (disposed) return;

    // The listener comes before the take, so that a later launch handing files over in
    // between is not lost; what it hands over meanwhile waits until the start is done.
    const handedOver: string[][] = [];
    let live = false;
    const openHandedOver = (paths: readonly string[]) => (paths.length > 0 ? handlers.openRecent(paths[0]) : undefined);
    // A listener that cannot be set up is reported; the start goes on, so the pending files
    // and the draft are still opened.
    await listenOrReport('tessa.open_with.listen', () =>
      platform.listen<unknown>(openFilesEvent, (payload) => {
        const paths = pathsOf(payload);
        if (live) void openHandedOver(paths);
        else handedOver.push(paths);
      }),
    );

    // The shell also queues a later launch's files; those the event brings are opened by it.
    const taken = await takePendingOpens();
    const byEvent = new Set(handedOver.flat());
    const pending = taken.filter((path) => !byEvent.has(path));
    const reopened = deps.afterCrash ? recovery.lastOpen() : undefined;
    if (pending.length > 0) {
      await openPath(pending[0]);
      if (pending.length >= 2) {
        await platform.message(moreThanOneScriptText(pending), { title: 'More than one script', kind: 'info' });
      }
    } else if (handedOver.length === 0 && reopened) {
      await openPath(reopened, 'apply');
    } else if (handedOver.length === 0) {
      const draft = storage.storageGetJSON<unknown>(desktopStorageKeys.draft, null);
      if (typeof draft === 'string' && draft !== '') putInPlace({ path: null, savedText: '', text: draft });
      else {
        const newest = recovery.newest();
        if (newest && (await recovery.ask(newest))) await openPath(newest.source, 'apply');
      }
    }
    deps.launch?.settled();
    live = true;
    for (const paths of handedOver.splice(0)) await openHandedOver(paths);
    if (disposed) return;
    await listenOrReport('tessa.close.listen', () => platform.onCloseRequested((request) => closeRequested(request)));
  }

  async function listenOrReport(operation: string, listen: () => Promise<() => void>): Promise<void> {
    try {
      keep(await listen());
    } catch (failure) {
      deps.report(failure, operation, {}, 'warning');
    }
  }

  // The menu and the title are set at mount, before the start.
  rebuildMenu();
  showTitle();

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    handlers,
    editorChanged,
    answerGuard,
    toggleReading,
    save,
    start,
    closeRequested,
    dispose() {
      disposed = true;
      cancelAutosave();
      cancelMaxWait();
      if (statusTimer !== undefined) timers.clearTimeout(statusTimer);
      statusTimer = undefined;
      for (const stop of stops.splice(0)) stop();
      listeners.clear();
    },
  };
}
