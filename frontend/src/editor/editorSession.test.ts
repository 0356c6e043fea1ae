import { createRoot } from 'solid-js';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { changeReportDelayMs, createEditorSession, type EditorSession } from './editorSession';

const mounted = 'Title: Night Shift\n\nINT. HOUSE - DAY\n\nBob waits.';

function startSession(content = mounted): { session: EditorSession; reports: string[]; dispose: () => void } {
  const reports: string[] = [];
  return createRoot((dispose) => {
    const session = createEditorSession({
      content,
      onChange: () => (text) => reports.push(text),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    });
    return { session, reports, dispose };
  });
}

/** The report's timer and the task after it, which hands its text over (a fake timer of 0 ms set during a tick runs 1 ms on). */
const reportedMs = changeReportDelayMs + 1;

const typeAtEnd = (session: EditorSession, text: string) =>
  session.applyEdit((c) => {
    c.moveToDocumentEnd();
    c.insert(text);
  }, true);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('change report', () => {
  test('mounting and caret moves report nothing', () => {
    const { session, reports } = startSession();
    session.applyCaretMove((c) => c.moveToDocumentEnd());
    vi.advanceTimersByTime(1000);
    expect(reports).toEqual([]);
  });

  test('writing the body ahead reports nothing and leaves the later reports as they would be', () => {
    const { session, reports } = startSession();
    session.prepareReport();
    vi.advanceTimersByTime(1000);
    expect(reports).toEqual([]);
    typeAtEnd(session, '!');
    vi.advanceTimersByTime(reportedMs);
    expect(reports).toEqual(['Title: Night Shift\n\nINT. HOUSE - DAY\n\nBob waits.!']);
  });

  test('ten characters typed 50 ms apart give one report 120 ms after the tenth, holding all ten', () => {
    const { session, reports } = startSession();
    for (const ch of '0123456789') {
      typeAtEnd(session, ch);
      vi.advanceTimersByTime(50);
    }
    expect(reports).toEqual([]);
    vi.advanceTimersByTime(69);
    expect(reports).toEqual([]);
    // Written in the report's own task and handed over in the next, so that a key between the two goes first.
    vi.advanceTimersByTime(1);
    expect(reports).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(reports).toEqual(['Title: Night Shift\n\nINT. HOUSE - DAY\n\nBob waits.0123456789']);
  });

  test('typing without a pause still reports at least once a second, each report holding everything typed so far', () => {
    const { session, reports } = startSession();
    const typed: string[] = [];
    const times: number[] = [];
    const start = Date.now();
    let sent = 0;
    // 40 keys 80 ms apart: the 120 ms quiet time never comes during the 3.2 s of typing.
    for (let key = 0; key < 40; key++) {
      typeAtEnd(session, String(key % 10));
      typed.push(String(key % 10));
      vi.advanceTimersByTime(80);
      if (reports.length > sent) {
        sent = reports.length;
        times.push(Date.now() - start);
        expect(reports.at(-1)).toBe(`${mounted}${typed.join('')}`);
      }
    }
    expect(times).toEqual([1040, 2080, 3120]);
    vi.advanceTimersByTime(reportedMs);
    expect(reports.at(-1)).toBe(`${mounted}${typed.join('')}`);
    expect(reports).toHaveLength(4);
  });

  test('a flush reports a pending change at once and only once; without one it reports nothing', () => {
    const { session, reports } = startSession();
    session.flushChangeReport();
    expect(reports).toEqual([]);
    typeAtEnd(session, '!');
    session.flushChangeReport();
    session.flushChangeReport();
    vi.advanceTimersByTime(500);
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatch(/Bob waits\.!$/);
  });

  test.each([
    { name: 'a flush hands it over at once and only once', between: (s: EditorSession) => s.flushChangeReport(), at: ['!'], after: ['!'] },
    { name: 'an edit lets it go as written and is reported after it', between: (s: EditorSession) => typeAtEnd(s, '?'), at: [], after: ['!', '!?'] },
    { name: 'disposing drops it with the timers', between: (s: EditorSession) => s.dispose(), at: [], after: [] },
  ])('a text written by the report timer and not yet handed over: $name', ({ between, at, after }) => {
    const { session, reports } = startSession();
    typeAtEnd(session, '!');
    vi.advanceTimersByTime(changeReportDelayMs);
    between(session);
    expect(reports).toEqual(at.map((typed) => `${mounted}${typed}`));
    vi.advanceTimersByTime(500);
    expect(reports).toEqual(after.map((typed) => `${mounted}${typed}`));
  });

  test.each([
    { name: 'under a title page', content: mounted, erased: 'Title: Night Shift\n', retyped: 'Title: Night Shift\n\n.X' },
    { name: 'without one', content: 'INT. HOUSE - DAY\n\nBob waits.', erased: '', retyped: '.X' },
  ])('a body erased and typed again is reported $name', ({ content, erased, retyped }) => {
    const { session, reports } = startSession(content);
    session.applyEdit((c) => {
      c.selectAll();
      c.deleteSelection();
    });
    vi.advanceTimersByTime(reportedMs);
    session.applyEdit((c) => c.insert('X'));
    vi.advanceTimersByTime(reportedMs);
    expect(reports).toEqual([erased, retyped]);
  });

  test('a title-page change is reported but not undone', () => {
    const { session, reports } = startSession();
    session.setTitleField('Author', 'Ann');
    vi.advanceTimersByTime(reportedMs);
    expect(reports).toEqual(['Title: Night Shift\nAuthor: Ann\n\nINT. HOUSE - DAY\n\nBob waits.']);
    expect(session.undoEdit()).toBe(false);
    expect(session.titlePage().value('author')).toBe('Ann');
  });
});

describe('undo through the session', () => {
  test('a run of typed text is one step; caret moves inside the run do not end it, another edit does', () => {
    const { session } = startSession('Bob waits.');
    typeAtEnd(session, 'a');
    session.applyCaretMove((c) => c.moveToDocumentStart());
    typeAtEnd(session, 'b');
    session.applyEdit((c) => c.splitLine());
    typeAtEnd(session, 'c');
    const texts = () => session.cursor().elements.map((e) => e.text);
    expect(texts()).toEqual(['Bob waits.ab', 'c']);
    session.undoEdit();
    expect(texts()).toEqual(['Bob waits.ab', '']);
    session.undoEdit();
    expect(texts()).toEqual(['Bob waits.ab']);
    session.undoEdit();
    expect(texts()).toEqual(['Bob waits.']);
    expect(session.undoEdit()).toBe(false);
    session.redoEdit();
    expect(texts()).toEqual(['Bob waits.ab']);
  });

  test('undo back to the mounted state reports the normalised mounted text with its title page', () => {
    const { session, reports } = startSession('title:  Night Shift\nINT. HOUSE - DAY\nBob waits.');
    typeAtEnd(session, 'x');
    vi.advanceTimersByTime(reportedMs);
    session.undoEdit();
    vi.advanceTimersByTime(reportedMs);
    expect(reports[1]).toBe(session.fullText());
    expect(reports[1]).not.toContain('x');
  });

  test('undo and redo with nothing to step to change nothing and report nothing', () => {
    const { session, reports } = startSession();
    const revision = session.documentRevision();
    expect(session.undoEdit()).toBe(false);
    expect(session.redoEdit()).toBe(false);
    vi.advanceTimersByTime(500);
    expect(reports).toEqual([]);
    expect(session.documentRevision()).toBe(revision);
  });

  test('an operation that leaves the text as it was records and reports only through applyEdit', () => {
    const { session, reports } = startSession('Bob waits.');
    session.applyIfTextChanged((c) => c.columnLeft());
    vi.advanceTimersByTime(500);
    expect(reports).toEqual([]);
    expect(session.history.past).toHaveLength(0);

    session.applyEdit((c) => void c.deleteBackward());
    vi.advanceTimersByTime(reportedMs);
    expect(reports).toEqual(['Bob waits.']);
    expect(session.history.past).toHaveLength(1);
  });

  test('caret moves raise only the view revision; edits raise both', () => {
    const { session } = startSession();
    const [doc, view] = [session.documentRevision(), session.viewRevision()];
    session.applyCaretMove((c) => c.moveRight());
    expect([session.documentRevision(), session.viewRevision()]).toEqual([doc, view + 1]);
    typeAtEnd(session, 'z');
    expect([session.documentRevision(), session.viewRevision()]).toEqual([doc + 1, view + 2]);
  });
});
