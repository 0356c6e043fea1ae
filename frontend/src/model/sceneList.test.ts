import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ElementList, type ElementSource } from './elementList';
import { makeElement, type ElementKind } from './elements';
import { charactersByCueCount, cueIndexesOf, listScenes, renumberScenes, sceneNumbersByElement, type SceneNumbers } from './sceneList';

/** The numbers as read element by element, as a map like `sceneNumbersByElement`'s. */
function readNumbers(numbers: SceneNumbers, elements: ElementSource): Map<number, string> {
  const read = new Map<number, string>();
  for (let i = -2; i < elements.length + 2; i++) {
    const number = numbers.get(i);
    if (number !== undefined) read.set(i, number);
  }
  return read;
}

const els = (...pairs: [ElementKind, string][]) => pairs.map(([kind, text]) => makeElement(kind, text));

describe('listScenes', () => {
  const doc = els(
    ['action', 'Open.'],
    ['scene-heading', 'INT. A #4#'],
    ['action', 'INT. NOT A HEADING'],
    ['scene-heading', '12 EXT. B 12'],
  );

  it('numbers headings by their order, ignoring printed numbers, or by the number written in their mark', () => {
    expect(listScenes(doc)).toEqual([
      { element: 1, heading: 'INT. A', sceneNumber: '4' },
      { element: 3, heading: 'EXT. B', sceneNumber: '2' },
    ]);
  });

  it('counts from the scenes before the given elements', () => {
    expect(listScenes(doc, 5).map((s) => s.sceneNumber)).toEqual(['4', '7']);
    expect(sceneNumbersByElement(doc, 5)).toEqual(new Map([[1, '4'], [3, '7']]));
    expect(listScenes(els(['action', 'x']))).toEqual([]);
  });

  it('gives written numbers as written and counts the headings without one as before', () => {
    const written = els(
      ['scene-heading', 'INT. A #1A#'],
      ['scene-heading', 'INT. B'],
      ['scene-heading', 'INT. C #I-1-A#'],
      ['scene-heading', 'INT. D # 12 #'],
      ['scene-heading', 'INT. E # #'],
      ['scene-heading', 'INT. F #1.#'],
      ['scene-heading', 'INT. G'],
    );
    expect(listScenes(written).map((s) => [s.heading, s.sceneNumber])).toEqual([
      ['INT. A', '1A'],
      ['INT. B', '2'],
      ['INT. C', 'I-1-A'],
      ['INT. D', '12'],
      ['INT. E', '5'],
      ['INT. F', '1.'],
      ['INT. G', '7'],
    ]);
    expect([...sceneNumbersByElement(written).values()]).toEqual(listScenes(written).map((s) => s.sceneNumber));
  });
});

describe('renumberScenes', () => {
  const doc = els(['scene-heading', 'INT. A'], ['action', 'Open.'], ['scene-heading', 'EXT. B #7#'], ['action', 'Close.']);
  const edits: [string, (list: ReturnType<typeof els>) => ReturnType<typeof els>, number, boolean][] = [
    ['a text typed in', (list) => list.map((e, i) => (i === 1 ? makeElement('action', 'Opened.') : e)), 0, true],
    ['a heading retitled', (list) => list.map((e, i) => (i === 0 ? makeElement('scene-heading', 'INT. C') : e)), 0, true],
    ['a numbered heading retitled', (list) => list.map((e, i) => (i === 2 ? makeElement('scene-heading', 'EXT. C #7#') : e)), 0, true],
    ['a written number changed', (list) => list.map((e, i) => (i === 2 ? makeElement('scene-heading', 'EXT. B #8#') : e)), 0, false],
    ['a written number removed', (list) => list.map((e, i) => (i === 2 ? makeElement('scene-heading', 'EXT. B') : e)), 0, false],
    ['a number written in a heading', (list) => list.map((e, i) => (i === 0 ? makeElement('scene-heading', 'INT. A #1#') : e)), 0, false],
    ['an action made a heading', (list) => list.map((e, i) => (i === 1 ? makeElement('scene-heading', 'Open.') : e)), 0, false],
    ['an element added', (list) => [makeElement('action', 'Before.'), ...list], 0, false],
    ['another start', (list) => list.slice(), 3, false],
  ];

  it.each(edits)('after %s, keeps the numbers only when no kind or written number changed', (_, change, start, kept) => {
    const before = renumberScenes(undefined, doc);
    const list = change(doc);
    const after = renumberScenes(before, list, start);
    expect(readNumbers(after.numbers, list)).toEqual(sceneNumbersByElement(list, start));
    expect(after.numbers === before.numbers).toBe(kept);
  });

  // Edits of a long list as the cursor makes them: most move every later heading.
  const piece = fc.oneof(
    fc.constantFrom('Open.', 'Close.').map((text) => makeElement('action', text)),
    fc.constantFrom('INT. A', 'EXT. B #7#', 'INT. C #2A#').map((text) => makeElement('scene-heading', text)),
  );
  const edit = fc.tuple(fc.nat(), fc.nat(4), fc.array(piece, { maxLength: 4 }));

  it('reads as numbers counted afresh after every edit of a list, however they moved the headings', () => {
    fc.assert(
      fc.property(fc.array(piece, { minLength: 100, maxLength: 400 }), fc.array(edit, { minLength: 1, maxLength: 12 }), (start, edits) => {
        let list = ElementList.from(start);
        let numbering = renumberScenes(undefined, list);
        for (const [at, count, items] of edits) {
          list = list.splice(list.length === 0 ? 0 : at % (list.length + 1), count, items);
          numbering = renumberScenes(numbering, list);
          expect(readNumbers(numbering.numbers, list)).toEqual(sceneNumbersByElement(list));
        }
      }),
      { numRuns: 200 },
    );
  });
});

describe('character lists', () => {
  const doc = els(
    ['character', 'JOHN'],
    ['dialogue', 'JOHN'],
    ['character', 'mary'],
    ['character', 'John (V.O.)'],
    ['character', 'MARY ^'],
    ['character', 'BOB'],
    ['character', "(CONT'D)"],
  );

  it('ranks names by cues, first appearance breaking ties, and skips bare extensions', () => {
    expect(charactersByCueCount(doc)).toEqual(['JOHN', 'MARY', 'BOB']);
  });

  it('finds the cues of one name, extensions and dual marks aside', () => {
    expect([...cueIndexesOf(doc, 'JOHN')]).toEqual([0, 3]);
    expect([...cueIndexesOf(doc, 'MARY')]).toEqual([2, 4]);
    expect([...cueIndexesOf(doc, 'john')]).toEqual([]);
  });
});
