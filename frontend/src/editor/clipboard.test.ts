import { createRoot } from 'solid-js';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { importPastedText } from '../files/importScript';
import { ElementPosition } from '../model/elements';
import { makeClipboardHandlers } from './clipboard';
import { createEditorSession, type EditorSession } from './editorSession';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
});

/** An editing session on the text with its clipboard handlers; reports are caught at once instead of after 120 ms. */
function rig(content: string, options: { reading?: boolean } = {}) {
  const reports: string[] = [];
  const timers: (() => void)[] = [];
  const importPaste = vi.fn(importPastedText);
  let reading = options.reading === true;
  const made = createRoot((d) => {
    dispose = d;
    const session = createEditorSession({
      content,
      onChange: () => (text) => reports.push(text),
      setTimeout: (run) => timers.push(run),
      clearTimeout: () => {},
    });
    return { session, handlers: makeClipboardHandlers({ session, reading: () => reading, importPaste }) };
  });
  const { session, handlers } = made;
  const settle = () => {
    for (const run of timers.splice(0)) run();
    session.flushChangeReport();
  };
  return {
    session,
    handlers,
    importPaste,
    reports,
    settle,
    setReading: (on: boolean) => (reading = on),
    kinds: () => session.cursor().elements.map((e) => [e.kind, e.text]),
  };
}

/** A clipboard event whose plain text is `text`, remembering what was put on it. */
function clipboardEvent(text?: string) {
  const written: string[] = [];
  const event = {
    defaultPrevented: false,
    preventDefault() {
      this.defaultPrevented = true;
    },
    clipboardData: {
      getData: (type: string) => (type === 'text/plain' ? text ?? '' : ''),
      setData: (type: string, value: string) => written.push(`${type}:${value}`),
    },
  };
  return { event: event as unknown as ClipboardEvent, written, prevented: () => event.defaultPrevented };
}

function select(session: EditorSession, from: [number, number], to: [number, number]) {
  session.applyCaretMove((c) => {
    c.move(new ElementPosition(...from));
    c.extend(new ElementPosition(...to));
  });
}

const placeCaret = (session: EditorSession, element: number, offset: number) =>
  session.applyCaretMove((c) => c.move(new ElementPosition(element, offset)));

describe('copy and cut', () => {
  test('copy without a selection leaves the clipboard to the platform', () => {
    const r = rig('Bob waits.');
    const copy = clipboardEvent();
    r.handlers.copy(copy.event);
    expect(copy.prevented()).toBe(false);
    expect(copy.written).toEqual([]);
  });

  test('copy puts the selected parts of the elements, joined by line breaks, on the clipboard as plain text', () => {
    const r = rig('Hello there.\n\nAnn leaves.');
    const before = r.session.fullText();
    select(r.session, [0, 6], [1, 3]);
    const copy = clipboardEvent();
    r.handlers.copy(copy.event);
    expect(copy.prevented()).toBe(true);
    expect(copy.written).toEqual(['text/plain:there.\nAnn']);
    expect(r.session.fullText()).toBe(before);
  });

  test('cut copies and deletes the selection as one undo step; in reading mode it does nothing', () => {
    const r = rig('Bob waits here.');
    select(r.session, [0, 3], [0, 9]);
    r.setReading(true);
    const idle = clipboardEvent();
    r.handlers.cut(idle.event);
    expect(idle.written).toEqual([]);
    expect(r.kinds()).toEqual([['action', 'Bob waits here.']]);

    r.setReading(false);
    const cut = clipboardEvent();
    r.handlers.cut(cut.event);
    expect(cut.prevented()).toBe(true);
    expect(cut.written).toEqual(['text/plain: waits']);
    expect(r.kinds()).toEqual([['action', 'Bob here.']]);
    r.session.undoEdit();
    expect(r.kinds()).toEqual([['action', 'Bob waits here.']]);
  });
});

/** A screenplay long enough (8 lines or more) for the paste import to split off its title page. */
const outsideScript = 'Title: Other\nAuthor: Ann\n\nINT. HALL - DAY\n\nAnn runs.\n\nShe stops.\n\nThe end.';

describe('paste', () => {
  test('a copied selection pastes back as lines without the import, even when it reads as a title page', () => {
    const r = rig('BOB\nTitle: Plans\nAuthor: none\n\nAnn leaves.');
    select(r.session, [1, 0], [2, 12]);
    r.handlers.copy(clipboardEvent().event);
    placeCaret(r.session, 3, 11);
    r.session.applyEdit((c) => c.splitLine());
    const paste = clipboardEvent('Title: Plans\nAuthor: none');
    r.handlers.paste(paste.event);
    expect(paste.prevented()).toBe(true);
    expect(r.importPaste).not.toHaveBeenCalled();
    expect(r.session.titlePage().fields).toEqual([]);
    expect(r.kinds().slice(3)).toEqual([
      ['action', 'Ann leaves.'],
      ['action', 'Title: Plans'],
      ['action', 'Author: none'],
    ]);
  });

  test('a screenplay from elsewhere adds only the missing title fields; undo takes the body out and leaves them', () => {
    const r = rig('Title: Night\n\nBob waits.');
    placeCaret(r.session, 0, 10);
    r.session.applyEdit((c) => c.splitLine());
    r.settle();
    const paste = clipboardEvent(outsideScript);
    r.handlers.paste(paste.event);
    expect(r.importPaste).toHaveBeenCalledOnce();
    expect(r.session.titlePage().fields.map((f) => [f.key, f.value])).toEqual([
      ['Title', 'Night'],
      ['Author', 'Ann'],
    ]);
    expect(r.kinds().map(([, text]) => text)).toContain('Ann runs.');
    r.session.undoEdit();
    r.settle();
    expect(r.reports.at(-1)).toBe('Title: Night\nAuthor: Ann\n\nBob waits.\n\n');
  });

  test('a title page alone adds its new fields and reports the change without an undo step', () => {
    const r = rig('Title: Night\n\nBob waits.');
    const before = r.session.history.past.length;
    r.handlers.paste(clipboardEvent('title: Other\nAuthor: Ann\nDraft date: May' + '\n'.repeat(6)).event);
    r.settle();
    expect(r.reports).toEqual(['Title: Night\nAuthor: Ann\nDraft date: May\n\nBob waits.']);
    expect(r.session.history.past.length).toBe(before);
  });

  test.each([
    ['an empty clipboard', '', false],
    ['white space with no title page', ' \n\n ', false],
    ['any text in reading mode', 'Ann runs.', true],
  ])('%s changes nothing', (_, text, reading) => {
    const r = rig('Title: Night\n\nBob waits.', { reading });
    const paste = clipboardEvent(text);
    r.handlers.paste(paste.event);
    r.settle();
    expect(paste.prevented()).toBe(true);
    expect(r.reports).toEqual([]);
    expect(r.kinds()).toEqual([['action', 'Bob waits.']]);
  });

  // Pasted lines go in as typing would put them: a lower-case cue would read as another kind once reopened.
  // Each case pastes at the caret, after Enter opened a cue there when the case asks for one.
  test.each([
    ['into an empty cue, the first line a cue and the next its dialogue', 'Bob waits.', [0, 10], true, 'ann\nwhere to?', [
      ['action', 'Bob waits.'],
      ['character', 'ANN'],
      ['dialogue', 'where to?'],
    ]],
    ['into the middle of a heading, the text after the caret kept as it was', 'INT. hall - day', [0, 5], false, 'big ', [
      ['scene-heading', 'INT. BIG hall - day'],
    ]],
    ['into an action, as it is', 'Bob waits.', [0, 10], false, ' ann, too', [['action', 'Bob waits. ann, too']]],
    ['a line that would be a column marker in capitals stays as pasted', 'Bob waits.', [0, 10], true, '/* columns */', [
      ['action', 'Bob waits.'],
      ['character', '/* columns */'],
    ]],
  ] as const)('%s', (_, content, [element, offset], openCue, text, kinds) => {
    const r = rig(content);
    placeCaret(r.session, element, offset);
    if (openCue) {
      r.session.applyEdit((c) => {
        c.splitLine();
        c.setKind('character');
      });
    }
    r.handlers.paste(clipboardEvent(text).event);
    expect(r.kinds()).toEqual(kinds);
  });

  test('a copied lower-case line pasted into a cue goes in upper-cased, as one undo step', () => {
    const r = rig('Bob waits.\n\nANN');
    select(r.session, [0, 0], [0, 3]);
    r.handlers.copy(clipboardEvent().event);
    placeCaret(r.session, 1, 3);
    r.handlers.paste(clipboardEvent('Bob').event);
    expect(r.kinds()).toEqual([
      ['action', 'Bob waits.'],
      ['character', 'ANNBOB'],
    ]);
    r.session.undoEdit();
    expect(r.kinds()[1]).toEqual(['character', 'ANN']);
  });
});
