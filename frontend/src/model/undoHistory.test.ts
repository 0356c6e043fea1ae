import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { codePointLength } from './codePoints';
import { caretOf, cursorAt, tokens } from './cursorFixtures';
import { DocumentCursor } from './documentCursor';
import { ElementPosition, elementKinds } from './elements';
import { UndoHistory } from './undoHistory';

/** Replays records on a history of texts: "r:x" records x, "c:x" records x coalescing, "u" and "z" undo and redo. */
function replay(steps: string[], limit?: number): UndoHistory<string> {
  const history = new UndoHistory('', undefined, limit);
  for (const step of steps) {
    if (step === 'u') history.undo();
    else if (step === 'z') history.redo();
    else history.record(step.slice(2), step[0] === 'c');
  }
  return history;
}

function undoAll(history: UndoHistory<string>): string[] {
  const seen = [history.current];
  while (history.undo()) seen.push(history.current);
  return seen;
}

describe('undo steps', () => {
  it.each([
    ['typing runs coalesce into one step', ['c:a', 'c:ab', 'c:abc'], ['abc', '']],
    ['Enter between typing makes three steps', ['c:a', 'r:a|', 'c:a|b'], ['a|b', 'a|', 'a', '']],
    ['every plain record is a step', ['r:a', 'r:b'], ['b', 'a', '']],
    ['a coalescing record after an undo starts a new step', ['c:a', 'c:ab', 'u', 'c:x', 'c:xy'], ['xy', '']],
    ['a coalescing record after a redo starts a new step', ['c:a', 'u', 'z', 'c:ab'], ['ab', 'a', '']],
    ['a plain record ends a typing run', ['c:a', 'r:a!', 'c:a!b', 'c:a!bc'], ['a!bc', 'a!', 'a', '']],
  ])('%s', (_, steps, states) => {
    expect(undoAll(replay(steps))).toEqual(states);
  });

  it('keeps at most the limit, dropping the oldest', () => {
    const records = Array.from({ length: 201 }, (_, i) => `r:${i + 1}`);
    const history = replay(records);
    expect(history.past).toHaveLength(200);
    expect(history.past[0]).toBe('1');
    expect(undoAll(history).at(-1)).toBe('1');

    const one = replay(['r:a', 'r:b', 'r:c'], 0);
    expect([one.limit, one.past]).toEqual([1, ['b']]);
    expect(() => new UndoHistory('', undefined, Number.NaN)).toThrow(RangeError);
  });

  it('redoes what was undone and forgets it at the next record', () => {
    const history = replay(['r:a', 'r:b', 'u', 'u']);
    expect(history.redo()).toBe(true);
    expect(history.current).toBe('a');
    history.record('x');
    expect([history.redo(), history.current, history.future]).toEqual([false, 'x', []]);
  });

  it('answers false on a fresh history and leaves the present state', () => {
    const history = new UndoHistory('start');
    expect([history.undo(), history.redo(), history.current]).toEqual([false, false, 'start']);
  });

  it('snapshots through the clone function, from the first state on', () => {
    const cursor = cursorAt(['a:abc'], 0, 3);
    const history = new UndoHistory(cursor, (c) => c.clone());
    cursor.insert('d');
    history.record(cursor, true);
    cursor.insert('e');
    expect(tokens(history.current.elements)).toEqual(['a:abcd']);
    history.undo();
    expect([tokens(history.current.elements), caretOf(history.current)]).toEqual([['a:abc'], [0, 3]]);
  });
});

/** The whole visible state of a cursor, as plain data. */
function stateOf(cursor: DocumentCursor) {
  return { elements: cursor.elements.map((e) => ({ ...e })), caret: caretOf(cursor), anchor: cursor.anchor };
}

const position = fc.record({ element: fc.nat(12), offset: fc.nat(12) }).map((p) => new ElementPosition(p.element, p.offset));
const text = fc.oneof(
  fc.constantFrom('a', ' ', 'é', '😀', '\uD83D', '\uDE00', 'Hi there', '/* COLUMNS */', '/* COLUMN */', '/* END COLUMNS */'),
  fc.string({ maxLength: 4 }),
);
type Edit = { apply: (c: DocumentCursor) => unknown; typed: boolean };
const edit: fc.Arbitrary<Edit> = fc.oneof(
  text.map((t) => ({ apply: (c: DocumentCursor) => c.insert(t), typed: true })),
  fc.array(text, { minLength: 1, maxLength: 5 }).map((lines) => ({ apply: (c: DocumentCursor) => c.insertMultiline(lines.join('\n')), typed: false })),
  fc
    .constantFrom<(c: DocumentCursor) => unknown>(
      (c) => c.deleteBackward(),
      (c) => c.deleteForward(),
      (c) => c.deleteWordBackward(),
      (c) => c.splitLine(),
      (c) => c.deleteSelection(),
      (c) => c.insertColumnSection(),
      (c) => c.exitColumnSection(),
      (c) => c.columnRight(),
      (c) => c.columnLeft(),
      (c) => c.repairColumns(),
      (c) => c.openElementAtCaret('parenthetical', '(', ')'),
      (c) => c.stepRight(),
      (c) => c.moveWordLeft(),
      (c) => c.selectAll(),
    )
    .map((apply) => ({ apply, typed: false })),
  fc.constantFrom(...elementKinds).map((kind) => ({ apply: (c: DocumentCursor) => c.setKind(kind), typed: false })),
  position.map((p) => ({ apply: (c: DocumentCursor) => c.move(p), typed: false })),
  position.map((p) => ({ apply: (c: DocumentCursor) => c.extend(p), typed: false })),
);

describe('undoing any edits', () => {
  it('gives back every recorded state in turn, and the start after as many undos as records', () => {
    const start = fc.array(fc.tuple(fc.constantFrom(...elementKinds), text), { minLength: 0, maxLength: 6 });
    fc.assert(
      fc.property(start, fc.array(edit, { maxLength: 30 }), fc.nat(8), (elements, edits, caretIndex) => {
        const cursor = DocumentCursor.fromDocument(elements.map(([kind, t]) => ({ kind, text: t })), caretIndex, 2);
        const history = new UndoHistory(cursor, (c) => c.clone());
        const recorded = [stateOf(cursor)];
        for (const { apply, typed } of edits) {
          apply(cursor);
          // Plain records only, so that every record is one undo step.
          history.record(cursor, false);
          recorded.push(stateOf(cursor));
          expect(cursor.elements.length).toBeGreaterThan(0);
          expect(cursor.caretOffset).toBe(codePointLength(cursor.left));
          expect(cursor.elements[cursor.elementIndex].text).toBe(cursor.focusedText);
          if (typed) expect(cursor.anchor).toBeUndefined();
        }
        for (let i = recorded.length - 1; i > 0; i--) {
          expect(stateOf(history.current)).toEqual(recorded[i]);
          expect(history.undo()).toBe(true);
        }
        expect(stateOf(history.current)).toEqual(recorded[0]);
        expect(history.undo()).toBe(false);
        while (history.redo());
        expect(stateOf(history.current)).toEqual(recorded.at(-1));
      }),
      { numRuns: 300 },
    );
  });
});
