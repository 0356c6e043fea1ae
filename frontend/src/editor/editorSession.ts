import { batch, createSignal, type Accessor } from 'solid-js';
import type { DocumentCursor } from '../model/documentCursor';
import { BodyWriter } from '../model/bodyWriter';
import { cursorFromBody } from '../model/bodyCursor';
import { bodyWithTitlePage, parseTitlePage, scriptBody, type TitlePage } from '../model/titlePage';
import { UndoHistory } from '../model/undoHistory';

/** How long after the last change the full text is reported. */
export const changeReportDelayMs = 120;

/** A window event that has every mounted editor report its pending change at once. */
export const flushEditsEvent = 'tessaline-flush-edits';
/**
 * The longest a change waits for its report while edits keep coming faster
 * than the delay: the host's recovery copy is never further behind the typing.
 */
export const changeReportMaxWaitMs = 1000;

/** What an editing session needs from its surroundings. */
export interface EditorSessionOptions {
  /** The mounted script text; read once. */
  readonly content: string;
  /** The host's change callback, read afresh at each report. */
  readonly onChange: () => ((text: string) => void) | undefined;
  readonly setTimeout: (run: () => void, ms: number) => unknown;
  readonly clearTimeout: (handle: unknown) => void;
  /** Asked after every edit and caret move; the view gathers the requests. */
  readonly ensureCaretVisible?: () => void;
}

/**
 * The edit cycle of one mounted editor: the document, its title page, the
 * undo history, the two revisions and the change report. Every change made by
 * the keyboard, mouse, clipboard or bar goes through one of its operations.
 */
export interface EditorSession {
  /** The document; operations change it in place, undo and redo replace it. */
  readonly cursor: () => DocumentCursor;
  /** Rises at every change of the document's content. */
  readonly documentRevision: Accessor<number>;
  /** Rises at every change of content, caret or selection. */
  readonly viewRevision: Accessor<number>;
  readonly titlePage: Accessor<TitlePage>;
  readonly history: UndoHistory<DocumentCursor>;
  /** Runs the edit, records it (coalescing when asked), reports later and keeps the caret in view. */
  applyEdit(edit: (cursor: DocumentCursor) => void, coalesce?: boolean): void;
  /** Runs a caret or selection move: no history record, no report. */
  applyCaretMove(move: (cursor: DocumentCursor) => void): void;
  /** Runs the operation and records and reports it only when the body text changed. */
  applyIfTextChanged(operation: (cursor: DocumentCursor) => void): void;
  /** Steps back in the history; false, with nothing changed or reported, at its start. */
  undoEdit(): boolean;
  /** Steps forward in the history; false at its end. */
  redoEdit(): boolean;
  /** Sets one title-page field; reported, never undone. */
  setTitleField(key: string, value: string): void;
  /** Replaces the title page (a paste's added fields); reported, never undone. */
  replaceTitlePage(page: TitlePage): void;
  scheduleChangeReport(): void;
  /** Reports at once when a report is pending or its text is still on its way to the host. */
  flushChangeReport(): void;
  /** The full script text as a report would give it now. */
  fullText(): string;
  /**
   * Writes the body once, when nothing has written it yet: the first writing
   * reads the whole script, every one after it what changed, so a host calls
   * this while the page is idle to spare the first report that cost.
   */
  prepareReport(): void;
  /** Cancels the report timers without reporting. */
  dispose(): void;
}

/** Starts an editing session over the content; call inside a reactive owner. */
export function createEditorSession(options: EditorSessionOptions): EditorSession {
  let cursor = cursorFromBody(scriptBody(options.content));
  const [titlePage, setTitlePage] = createSignal<TitlePage>(parseTitlePage(options.content).page);
  const history = new UndoHistory<DocumentCursor>(cursor, (c) => c.clone());
  const [documentRevision, setDocumentRevision] = createSignal(0);
  const [viewRevision, setViewRevision] = createSignal(0);
  let pending = false;
  let timer: unknown;
  let timerRunning = false;
  let maxWaitTimer: unknown;
  let maxWaitRunning = false;

  const raiseBoth = () =>
    batch(() => {
      setDocumentRevision((r) => r + 1);
      setViewRevision((r) => r + 1);
    });
  const raiseView = () => setViewRevision((r) => r + 1);
  const caretIntoView = () => options.ensureCaretVisible?.();

  const cancelTimer = () => {
    if (timerRunning) options.clearTimeout(timer);
    timerRunning = false;
    if (maxWaitRunning) options.clearTimeout(maxWaitTimer);
    maxWaitRunning = false;
  };
  // Each write costs what changed since the last one, not the whole script.
  const writer = new BodyWriter();
  let written = false;
  const body = () => {
    written = true;
    return writer.write(cursor.elements);
  };
  // The written body never opens with a title-page block: the block goes before it unread, so
  // that the body's pieces are joined once, by the host that reads the text, not here as well.
  const fullText = () => bodyWithTitlePage(body(), titlePage(), () => writer.blank);

  // A timed report writes the text in its own task and hands it to the host in the next one, so
  // that a key pressed meanwhile is handled between the two, not after both.
  let handedText: string | undefined;
  let handoverTimer: unknown;
  const cancelHandover = () => {
    if (handedText !== undefined) options.clearTimeout(handoverTimer);
    handedText = undefined;
  };
  const handOver = () => {
    const text = handedText;
    cancelHandover();
    if (text !== undefined) options.onChange()?.(text);
  };
  /** The text of the pending change, with its timers stopped and any older text on its way dropped. */
  const takeChange = () => {
    pending = false;
    cancelTimer();
    cancelHandover();
    return fullText();
  };
  const reportChange = () => options.onChange()?.(takeChange());
  const reportSoon = () => {
    if (!pending) return;
    handedText = takeChange();
    handoverTimer = options.setTimeout(handOver, 0);
  };
  const scheduleChangeReport = () => {
    pending = true;
    if (timerRunning) options.clearTimeout(timer);
    timerRunning = true;
    timer = options.setTimeout(() => {
      timerRunning = false;
      reportSoon();
    }, changeReportDelayMs);
    // Started by the first change of a burst and never restarted by the ones after it.
    if (!maxWaitRunning) {
      maxWaitRunning = true;
      maxWaitTimer = options.setTimeout(() => {
        maxWaitRunning = false;
        reportSoon();
      }, changeReportMaxWaitMs);
    }
  };
  const step = (move: () => boolean) => {
    if (!move()) return false;
    cursor = history.current.clone();
    raiseBoth();
    scheduleChangeReport();
    return true;
  };

  return {
    cursor: () => cursor,
    documentRevision,
    viewRevision,
    titlePage,
    history,
    applyEdit(edit, coalesce = false) {
      edit(cursor);
      history.record(cursor, coalesce);
      raiseBoth();
      scheduleChangeReport();
      caretIntoView();
    },
    applyCaretMove(move) {
      move(cursor);
      raiseView();
      caretIntoView();
    },
    applyIfTextChanged(operation) {
      const before = body();
      operation(cursor);
      raiseBoth();
      if (body() !== before) {
        history.record(cursor, false);
        scheduleChangeReport();
      }
      caretIntoView();
    },
    undoEdit: () => step(() => history.undo()),
    redoEdit: () => step(() => history.redo()),
    setTitleField(key, value) {
      setTitlePage((page) => page.setting(key, value));
      scheduleChangeReport();
    },
    replaceTitlePage(page) {
      setTitlePage(page);
      scheduleChangeReport();
    },
    scheduleChangeReport,
    flushChangeReport() {
      if (pending) reportChange();
      else handOver();
    },
    fullText,
    prepareReport() {
      if (!written) body();
    },
    dispose() {
      cancelTimer();
      cancelHandover();
    },
  };
}
