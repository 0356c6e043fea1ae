import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { BodyWriter } from './bodyWriter';
import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker } from './columns';
import { copyElement, elementKinds, makeElement, type ElementKind, type ScriptElement } from './elements';
import { bodyFromElements } from './scriptText';
import { trimWhitespace } from './whitespace';

const e = (kind: ElementKind, text: string) => makeElement(kind, text);

// Texts that read differently by their place: forced forms and the marks
// that make them, lines that read as another kind, "^" cues, CONTINUED
// repeats of the heading before, column markers, boneyard and notes opened
// in one element and closed in a later one, title-page lines.
const hardText = fc.constantFrom(
  'INT. HOUSE - DAY', 'INT. HOUSE - DAY (CONTINUED)', 'EXT. ROUTE 66', '.HOUSE', '..', '. X', 'INT. HOUSE - DAY #12#', '12 INT. BARN - NIGHT 12',
  'CUT TO:', 'LATER:', 'FADE OUT.', 'THE END', '> THE END <', 'fade <', '!bang', '@BOB', '>gate', '\\x', '(beat)', 'beat', '(unclosed',
  'BOB', 'BOB ^', 'MARY (V.O.)', "AL (CONT'D) ^", 'McCLANE', 'bob', 'He runs. EXT. STREET', 'Hello.', 'She waits.', '',
  ' ', columnsStartMarker, columnSeparatorMarker, columnsEndMarker, '/*', '/* cut from here', '*/', 'to here */', '/* whole */ He waits.',
  '[[note', 'ends here]]', '[[a whole note]]', 'Title: Night Run', 'Draft date: June', 'Foo: bar', '===', '~la la', '# Act One',
  // A text with a line break, which no edit of the editor makes but a list may hold.
  'BOB\nHello.', 'one\n\ntwo',
);
const kind = fc.constantFrom(...elementKinds);
const anyElement = fc.tuple(kind, hardText).map(([k, t]) => e(k, t));
const cue = fc.constantFrom('BOB', 'MARY', 'DR. JONES', 'BOB ^', 'MARY ^', 'bob', '@ZED');
const speechLine = fc.oneof(
  fc.constantFrom('Hello.', 'Go!', '!Wow', 'INT. HOUSE - DAY', 'CUT TO:', '(beat)').map((t) => e('dialogue', t)),
  fc.constantFrom('(beat)', 'quietly', '(to Bob)').map((t) => e('parenthetical', t)),
);
const speech = fc.tuple(cue, fc.array(speechLine, { minLength: 1, maxLength: 3 })).map(([name, lines]) => [e('character', name), ...lines]);
const dualSpeeches = fc
  .tuple(speech, fc.array(speechLine, { minLength: 1, maxLength: 2 }))
  .map(([first, lines]) => [...first, e('character', 'ANN ^'), ...lines]);
const section = fc
  .tuple(fc.array(speech, { maxLength: 2 }), fc.array(speech, { maxLength: 2 }), fc.boolean())
  .map(([left, right, ended]) => [
    e('action', columnsStartMarker),
    ...left.flat(),
    e('action', columnSeparatorMarker),
    ...right.flat(),
    ...(ended ? [e('action', columnsEndMarker)] : []),
  ]);
const comment = fc
  .tuple(fc.constantFrom('/*', 'He goes. /*', '[[note'), fc.array(fc.oneof(anyElement.map((x) => [x]), speech), { maxLength: 3 }), fc.constantFrom('*/', 'ends here]]', ''))
  .map(([open, inside, close]) => [e('action', open), ...inside.flat(), ...(close ? [e('action', close)] : [])]);
const scene = fc
  .tuple(fc.constantFrom('INT. HOUSE - DAY', 'EXT. STREET - NIGHT', 'INT. HOUSE - DAY (CONTINUED)'), fc.array(fc.oneof(speech, anyElement.map((x) => [x])), { maxLength: 4 }))
  .map(([heading, rest]) => [e('scene-heading', heading), e('action', 'She waits.'), ...rest.flat()]);
// Elements without text write blank lines: a cue-shaped line before them at the end reads as a cue only while no text follows.
const empties = fc.array(fc.tuple(kind, fc.constantFrom('', ' ', '\t')).map(([k, t]) => e(k, t)), { minLength: 1, maxLength: 2 });
const block = fc.oneof(
  { weight: 3, arbitrary: scene },
  { weight: 3, arbitrary: speech },
  dualSpeeches,
  section,
  comment,
  { weight: 2, arbitrary: empties },
  // A line of a cue's shape on its own.
  { weight: 2, arbitrary: fc.tuple(fc.constantFrom('action', 'character', 'transition') as fc.Arbitrary<ElementKind>, fc.constantFrom('BOB', 'THE END', 'MARY (V.O.)')).map(([k, t]) => [e(k, t)]) },
  anyElement.map((x) => [x]),
);
const script = fc.array(block, { maxLength: 24 }).map((blocks) => blocks.flat());

/** One edit, placed by a fraction of the list's length so it fits any list. */
type Edit =
  | { type: 'type'; at: number; offset: number; chars: string }
  | { type: 'erase'; at: number; offset: number; count: number }
  | { type: 'kind'; at: number; kind: ElementKind }
  | { type: 'insert'; at: number; elements: readonly ScriptElement[] }
  | { type: 'delete'; at: number; count: number }
  | { type: 'deleteCue'; at: number }
  | { type: 'clone' };
// The first and the last element are where the reading of the whole can change most.
const at = fc.oneof(
  { weight: 4, arbitrary: fc.double({ min: 0, max: 1, noNaN: true, maxExcluded: true }) },
  fc.constantFrom(0, 1 - Number.EPSILON),
);
const edit: fc.Arbitrary<Edit> = fc.oneof(
  { weight: 4, arbitrary: fc.record({ type: fc.constant('type' as const), at, offset: at, chars: fc.constantFrom('a', ' ', '^', ':', '/*', '*/', '[[', ']]', '(', ')', '!', '@', '.', '>', '<', '#', 'A', '\\') }) },
  { weight: 2, arbitrary: fc.record({ type: fc.constant('erase' as const), at, offset: at, count: fc.integer({ min: 1, max: 3 }) }) },
  fc.record({ type: fc.constant('kind' as const), at, kind }),
  { weight: 2, arbitrary: fc.record({ type: fc.constant('insert' as const), at, elements: fc.oneof(block, fc.constant([e('action', 'Title: Night Run')])) }) },
  { weight: 2, arbitrary: fc.record({ type: fc.constant('delete' as const), at, count: fc.integer({ min: 1, max: 4 }) }) },
  fc.record({ type: fc.constant('deleteCue' as const), at }),
  fc.constant({ type: 'clone' as const }),
);

/** The list after the edit; the list itself is not changed, and untouched elements stay the same records, as in the document cursor. */
function applyEdit(elements: readonly ScriptElement[], edit: Edit): ScriptElement[] {
  const next = elements.slice();
  const index = (fraction: number, length = next.length) => Math.floor(fraction * length);
  switch (edit.type) {
    case 'type':
    case 'erase': {
      if (next.length === 0) return next;
      const i = index(edit.at);
      const { kind: k, text } = next[i];
      const offset = index(edit.offset, text.length + 1);
      next[i] = e(k, edit.type === 'type' ? text.slice(0, offset) + edit.chars + text.slice(offset) : text.slice(0, offset) + text.slice(offset + edit.count));
      return next;
    }
    case 'kind': {
      if (next.length === 0) return next;
      const i = index(edit.at);
      next[i] = e(edit.kind, next[i].text);
      return next;
    }
    case 'insert':
      next.splice(index(edit.at, next.length + 1), 0, ...edit.elements);
      return next;
    case 'delete':
      next.splice(index(edit.at), edit.count);
      return next;
    case 'deleteCue': {
      // The speech after it stays, with no cue before it.
      const cues = next.flatMap((element, i) => (element.kind === 'character' ? [i] : []));
      if (cues.length > 0) next.splice(cues[index(edit.at, cues.length)], 1);
      return next;
    }
    case 'clone':
      // Undo and redo hand over a copy of the document: the same values in new records.
      return next.map(copyElement);
  }
}

/** The writer's body of the elements is the whole writing's, and its blankness is that body's. */
function expectWhole(writer: BodyWriter, elements: readonly ScriptElement[]): void {
  const whole = bodyFromElements(elements);
  expect(writer.write(elements)).toBe(whole);
  expect(writer.blank).toBe(trimWhitespace(whole) === '');
}

describe('the editor body writer', () => {
  it('writes, after every edit, exactly what the whole writing gives', () => {
    fc.assert(
      // Small pieces of text, so that the pieces kept from the last body are many.
      fc.property(script, fc.array(edit, { minLength: 1, maxLength: 25 }), fc.integer({ min: 1, max: 8 }), (start, edits, chunk) => {
        const writer = new BodyWriter(chunk);
        let elements: ScriptElement[] = start;
        expectWhole(writer, elements);
        for (const step of edits) {
          elements = applyEdit(elements, step);
          expectWhole(writer, elements);
        }
      }),
      { numRuns: 600 },
    );
  }, 120_000);

  // Edits whose effect reaches far from where they are made.
  const put = (list: readonly ScriptElement[], i: number, element: ScriptElement) => list.map((x, k) => (k === i ? element : x));
  const spliced = (list: readonly ScriptElement[], i: number, remove: number, ...added: ScriptElement[]) => [...list.slice(0, i), ...added, ...list.slice(i + remove)];
  const longScene = [e('scene-heading', 'INT. HOUSE - DAY'), ...Array.from({ length: 30 }, (_, i) => e('action', `Line ${i}.`))];
  const cases: { name: string; start: ScriptElement[]; edits: ((list: ScriptElement[]) => ScriptElement[])[] }[] = [
    {
      name: 'a boneyard opened early and closed late',
      start: [...longScene, e('character', 'BOB'), e('dialogue', 'Hi.'), ...longScene],
      edits: [(l) => put(l, 2, e('action', 'Line 1. /*')), (l) => put(l, l.length - 2, e('action', '*/')), (l) => put(l, 2, e('action', 'Line 1.'))],
    },
    {
      name: 'a heading far before a CONTINUED repeat',
      start: [...longScene, e('scene-heading', 'INT. HOUSE - DAY (CONTINUED)'), e('action', 'After.')],
      edits: [(l) => put(l, 0, e('scene-heading', 'INT. BARN - DAY')), (l) => put(l, 0, e('scene-heading', 'INT. HOUSE - DAY'))],
    },
    {
      name: 'the last element, which a cue before it depends on',
      start: [e('action', 'Start.'), e('action', 'BOB'), e('action', 'End.')],
      edits: [(l) => l.slice(0, -1), (l) => [...l, e('action', ' ')], (l) => [...l, e('action', 'More.')], (l) => put(l, 2, e('action', ''))],
    },
    {
      name: 'a body emptied, left blank and written in again',
      start: [e('action', 'Bob waits.'), e('action', 'Ann goes.')],
      edits: [(l) => put(l, 0, e('action', ' ')), (l) => put(l, 1, e('dialogue', '')), () => [], (l) => [...l, e('action', '\t')], (l) => put(l, 0, e('character', 'BOB'))],
    },
    {
      name: 'a title-page line typed at the start',
      start: [e('action', 'Title'), ...longScene],
      edits: [(l) => put(l, 0, e('action', 'Title:')), (l) => put(l, 0, e('action', 'Title: Night')), (l) => l.slice(1)],
    },
    {
      name: 'a cue deleted before its speech',
      start: [...longScene, e('character', 'BOB'), e('dialogue', 'Hello.'), e('parenthetical', '(beat)'), ...longScene],
      edits: [(l) => spliced(l, 31, 1), (l) => spliced(l, 31, 0, e('character', 'ANN ^'))],
    },
  ];
  it.each(cases)('keeps to the whole writing: $name', ({ start, edits }) => {
    const writer = new BodyWriter(4);
    let elements = start;
    expectWhole(writer, elements);
    for (const step of edits) {
      elements = step(elements);
      expectWhole(writer, elements);
    }
  });
});
