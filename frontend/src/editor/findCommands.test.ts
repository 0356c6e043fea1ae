import { createRoot } from 'solid-js';
import { describe, expect, test } from 'vitest';
import { ElementPosition, makeElement } from '../model/elements';
import { createEditorSession, type EditorSession } from './editorSession';
import { findNextInDocument, replaceAllAsTyped, replaceAllInDocument } from './findCommands';

const script = [
  'INT. HOUSE - DAY',
  '',
  'The house is quiet.',
  '',
  'Ext. House - Night',
  '',
  'ANNA',
  'Hello house.',
  '',
].join('\n');

/** A session over `content` whose report timer only fires when the test says so. */
function sessionOver(content: string) {
  const reports: string[] = [];
  const timers: (() => void)[] = [];
  let session!: EditorSession;
  createRoot(() => {
    session = createEditorSession({
      content,
      onChange: () => (text) => reports.push(text),
      setTimeout: (run) => timers.push(run),
      clearTimeout: () => {},
    });
  });
  // The timers set so far and those they set, such as the report's handover of its text.
  const fireTimers = () => {
    while (timers.length > 0) timers.splice(0).forEach((run) => run());
  };
  return { session, reports, fireTimers };
}

const selection = (session: EditorSession) => {
  const range = session.cursor().selectionRange;
  return range && [range.start.element, range.start.offset, range.end.element, range.end.offset];
};

describe('find next', () => {
  test('walks every match in turn, ignoring case, and wraps to the first', () => {
    const { session, reports, fireTimers } = sessionOver(script);
    const seen = [1, 2, 3, 4, 5].map(() => {
      findNextInDocument(session, 'house');
      return selection(session);
    });
    expect(seen).toEqual([
      [0, 5, 0, 10],
      [1, 4, 1, 9],
      [2, 5, 2, 10],
      [4, 6, 4, 11],
      [0, 5, 0, 10],
    ]);
    fireTimers();
    expect(reports).toEqual([]);
    expect(session.history.past).toHaveLength(0);
  });

  test('a query that occurs once is selected again by the next search', () => {
    const { session } = sessionOver(script);
    findNextInDocument(session, 'quiet');
    expect(selection(session)).toEqual([1, 13, 1, 18]);
    findNextInDocument(session, 'quiet');
    expect(selection(session)).toEqual([1, 13, 1, 18]);
  });

  test.each([
    ['a missing query', 'castle'],
    ['an empty query', ''],
  ])('%s leaves caret and selection alone', (_, query) => {
    const { session } = sessionOver(script);
    session.applyCaretMove((c) => c.move(new ElementPosition(2, 3)));
    expect(findNextInDocument(session, query)).toBeUndefined();
    expect(session.cursor().caret).toEqual(new ElementPosition(2, 3));
    expect(session.cursor().hasSelection).toBe(false);
  });
});

describe('replace all', () => {
  test('replaces every match as one undo step with the caret at the start', () => {
    const { session, reports, fireTimers } = sessionOver(script);
    session.applyCaretMove((c) => c.move(new ElementPosition(4, 2)));
    expect(replaceAllInDocument(session, 'HOUSE', 'barn')).toBe(4);
    expect(session.cursor().elements.map((e) => e.text)).toEqual([
      'INT. BARN - DAY',
      'The barn is quiet.',
      'Ext. BARN - Night',
      'ANNA',
      'Hello barn.',
    ]);
    expect(session.cursor().caret).toEqual(new ElementPosition(0, 0));
    expect(session.history.past).toHaveLength(1);
    fireTimers();
    expect(reports).toHaveLength(1);
    expect(reports[0]).toContain('Hello barn.');

    expect(session.undoEdit()).toBe(true);
    expect(session.cursor().elements.map((e) => e.text)).toContain('Ext. House - Night');
    expect(session.undoEdit()).toBe(false);
  });

  test.each([
    ['no match', 'castle'],
    ['an empty query', ''],
  ])('with %s records and reports nothing', (_, query) => {
    const { session, reports, fireTimers } = sessionOver(script);
    expect(replaceAllInDocument(session, query, 'barn')).toBe(0);
    fireTimers();
    expect(reports).toEqual([]);
    expect(session.history.past).toHaveLength(0);
  });

  test.each([
    ['character', 'anna', 'bea', 'BEA'],
    ['transition', 'cut', 'smash cut', 'SMASH CUT TO:'],
    ['scene-heading', 'day', 'night', 'INT. HALL - NIGHT'],
    ['action', 'hall', 'Garden', 'The Garden.'],
    ['dialogue', 'hi', 'hey', 'hey there'],
    ['parenthetical', 'soft', 'Loud', '(Loud)'],
  ] as const)('in a %s the replacement goes in as typing would', (kind, query, replacement, expected) => {
    const texts: Record<string, string> = {
      character: 'ANNA',
      transition: 'CUT TO:',
      'scene-heading': 'INT. HALL - DAY',
      action: 'The hall.',
      dialogue: 'hi there',
      parenthetical: '(soft)',
    };
    const { elements, count } = replaceAllAsTyped([makeElement(kind, texts[kind])], query, replacement);
    expect(count).toBe(1);
    expect(elements[0]).toEqual({ kind, text: expected });
  });

  test('elements without a match are passed on unchanged', () => {
    const untouched = makeElement('action', 'Nothing here.');
    const { elements } = replaceAllAsTyped([untouched, makeElement('character', 'ANNA')], 'anna', 'bea');
    expect(elements[0]).toBe(untouched);
  });
});
