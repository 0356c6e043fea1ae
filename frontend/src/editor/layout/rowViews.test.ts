import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { makeElement, type ScriptElement } from '../../model/elements';
import { layoutLines, type LayoutLine } from './gridLayout';
import { createMarkupReader } from './lineMarkup';
import { nextRowViews, type RowSources, type RowViews } from './rowViews';

/** Lines laid out before, kept by their key: a relayout keeps the record of every line it did not change. */
type LaidOut = Map<string, LayoutLine>;

/** The rows of every line of the elements, keyed by element and line within it. */
function rowsOf(elements: readonly ScriptElement[], reader = createMarkupReader(), caretElement = 0, ghosts: Iterable<string> = [], kept: LaidOut = new Map()): RowSources {
  const byKey = new Map<string, LayoutLine>();
  let place = 0;
  for (const line of layoutLines(elements)) {
    place = line.isFirstLine ? 0 : place + 1;
    const key = `${line.element}:${place}`;
    const before = kept.get(key);
    const same = before !== undefined && JSON.stringify(before) === JSON.stringify(line);
    byKey.set(key, same ? before : line);
    kept.set(key, same ? before : line);
  }
  const ghostSet = new Set(ghosts);
  for (const key of ghostSet) byKey.delete(key);
  return { keys: [...byKey.keys(), ...ghostSet], byKey, ghosts: ghostSet, elements, markupOf: reader.of(elements), caretElement };
}

/** The keys whose view is a new record. */
const redrawn = (before: RowViews, after: RowViews) => [...after.views].filter(([key, view]) => before.views.get(key) !== view).map(([key]) => key);

describe('the views of the drawn rows', () => {
  const texts = ['Plain words.', '**bold** and _under_', '/* open', 'close */', '[[a note]]', '> THE END <', 'word '.repeat(20)];

  it('gives a new view to the rows a change reached and keeps every other as it was', () => {
    const reader = createMarkupReader();
    const kept: LaidOut = new Map();
    const elements = texts.map((text) => makeElement('action', text));
    const first = nextRowViews(undefined, rowsOf(elements, reader, 0, [], kept));
    // The same sources again: nothing is redrawn.
    expect(redrawn(first, nextRowViews(first, rowsOf(elements, reader, 0, [], kept)))).toEqual([]);
    // A typed character in a plain element redraws that element's row alone.
    const typed = elements.map((e, i) => (i === 0 ? makeElement('action', 'Plain words!') : e));
    expect(redrawn(first, nextRowViews(first, rowsOf(typed, reader, 0, [], new Map(kept))))).toEqual(['0:0']);
    // The caret entering centred text shows its marks; entering a plain element changes nothing drawn.
    expect(redrawn(first, nextRowViews(first, rowsOf(elements, reader, 5, [], kept)))).toEqual(['5:0']);
    expect(redrawn(first, nextRowViews(first, rowsOf(elements, reader, 6, [], kept)))).toEqual([]);
    // Closing the boneyard earlier changes what the elements after it begin inside.
    const closed = elements.map((e, i) => (i === 2 ? makeElement('action', '/* open */') : e));
    expect(redrawn(first, nextRowViews(first, rowsOf(closed, reader, 0, [], new Map(kept))))).toEqual(['2:0', '3:0']);
  });

  it('names the rows that changed for the same key list, and keeps the maps before when none did', () => {
    const reader = createMarkupReader();
    const kept: LaidOut = new Map();
    const elements = texts.map((text) => makeElement('action', text));
    const first = nextRowViews(undefined, rowsOf(elements, reader, 0, [], kept));
    expect(first.changed).toBeUndefined();
    const same = (sources: RowSources): RowSources => ({ ...sources, keys: first.keys });
    const again = nextRowViews(first, same(rowsOf(elements, reader, 0, [], kept)));
    expect(again.views).toBe(first.views);
    expect(again.changed).toEqual([]);
    const typed = elements.map((e, i) => (i === 4 ? makeElement('action', '[[a longer note]]') : e));
    const after = nextRowViews(first, same(rowsOf(typed, reader, 0, [], new Map(kept))));
    expect(after.changed).toEqual(['4:0']);
    expect(after.views.get('4:0')!.line.text).toBe('[[a longer note]]');
    // The views before are left as they were.
    expect(first.views.get('4:0')!.line.text).toBe('[[a note]]');
  });

  it('keeps a ghost on the line it last showed, drawn without pieces', () => {
    const elements = texts.map((text) => makeElement('action', text));
    const reader = createMarkupReader();
    const kept: LaidOut = new Map();
    const first = nextRowViews(undefined, rowsOf(elements, reader, 0, [], kept));
    const after = nextRowViews(first, rowsOf(elements, reader, 0, ['1:0'], kept));
    expect(after.views.get('1:0')).toEqual({ line: first.views.get('1:0')!.line, ghost: true, pieces: undefined });
    expect(redrawn(first, after)).toEqual(['1:0']);
  });

  it.each([
    ['', false],
    [', the views before given up', true],
  ])('after any run of edits and caret moves shows what a first drawing would, and redraws only what differs from it%s', (_, inPlace) => {
    const element = fc.tuple(fc.constantFrom('action' as const, 'dialogue' as const), fc.constantFrom(...texts)).map(([kind, text]) => makeElement(kind, text));
    // A step replaces an element and moves the caret, or leaves it where it was.
    const step = fc.tuple(fc.nat(), element, fc.option(fc.nat()));
    fc.assert(
      fc.property(fc.array(element, { minLength: 1, maxLength: 30 }), fc.array(step, { maxLength: 10 }), (start, steps) => {
        const reader = createMarkupReader();
        const kept: LaidOut = new Map();
        let elements = start;
        let views = nextRowViews(undefined, rowsOf(elements, reader, 0, [], kept));
        let caret = 0;
        for (const [at, replacement, moved] of steps) {
          elements = elements.map((e, i) => (i === at % elements.length ? replacement : e));
          if (moved !== null) caret = moved % elements.length;
          const made = rowsOf(elements, reader, caret, [], kept);
          // Keys alike are handed over as the very list before, as the sheet's drawing does.
          const sameKeys = made.keys.length === views.keys.length && made.keys.every((key, i) => key === views.keys[i]);
          // As the sheet's drawing does, the same keys come with those whose lines are new records.
          const since = views.sources.byKey;
          const changedLines = { since, keys: views.keys.filter((key) => made.byKey.get(key) !== since.get(key)) };
          const sources = sameKeys ? { ...made, keys: views.keys, ghosts: views.sources.ghosts, changedLines } : made;
          // What was drawn before, as the maps given up no longer tell.
          const shown: RowViews = { ...views, views: new Map(views.views) };
          const next = nextRowViews(views, sources, { inPlace });
          if (sameKeys) expect(next.changed).toEqual(redrawn(shown, next));
          else expect(next.changed).toBeUndefined();
          const fresh = nextRowViews(undefined, rowsOf(elements, createMarkupReader(), caret));
          expect([...next.views]).toEqual([...fresh.views]);
          for (const [key, view] of next.views) {
            const before = shown.views.get(key);
            if (before !== undefined && JSON.stringify(before) === JSON.stringify(view)) expect(view).toBe(before);
          }
          views = next;
        }
      }),
    );
  });
});
