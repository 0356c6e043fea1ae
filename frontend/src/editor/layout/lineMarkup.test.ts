import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ElementList } from '../../model/elementList';
import { makeElement, type ScriptElement } from '../../model/elements';
import { elementMarkup, openCommentsBefore } from '../../model/markup';
import { layoutLines } from './gridLayout';
import { createMarkupReader, drawnPieces, type MarkupOf } from './lineMarkup';

describe('the pieces a line is drawn in', () => {
  it('shows the marks of centred text dimmed only while the caret is in it', () => {
    const elements = [makeElement('action', '> THE END <')];
    const [line] = layoutLines(elements);
    const markup = createMarkupReader().of(elements)(0);
    const looks = (editing: boolean) => drawnPieces(line, elements[0].text, markup, editing).map((p) => `${p.look}:${p.text}`);
    expect(looks(false)).toEqual(['hidden:>', 'text: THE END ', 'hidden:<']);
    expect(looks(true)).toEqual(['dim:>', 'text: THE END ', 'dim:<']);
  });

  it('cuts the pieces of an emphasis that a wrap breaks at the lines, and keeps a boneyard open across elements', () => {
    const bold = `**${'word '.repeat(14)}end**`;
    const elements = [makeElement('action', bold), makeElement('action', '/* open'), makeElement('action', 'INT. HOUSE')];
    const lines = layoutLines(elements);
    const read = createMarkupReader().of(elements);
    const drawn = lines.map((line) => drawnPieces(line, elements[line.element].text, read(line.element), false).map((p) => `${p.role}${p.style}:${p.text}`));
    expect(drawn[0][0]).toBe('mark0:**');
    expect(drawn[1].at(-1)).toBe('mark0:**');
    expect(drawn[1][0].startsWith('text1:')).toBe(true);
    expect(drawn.slice(2)).toEqual([['hidden0:/* open'], ['hidden0:INT. HOUSE']]);
  });
});

describe('the markup reader over successive lists', () => {
  const texts = ['Plain.', '/* open', 'close */', '/* both */ in one', '[[note', 'note]]', '[[inline]]', '/* COLUMNS */', '**bold**'];
  const element = fc.tuple(fc.constantFrom('action' as const, 'dialogue' as const), fc.constantFrom(...texts)).map(([kind, text]) => makeElement(kind, text));
  const edit = fc.tuple(fc.constantFrom('set', 'insert', 'remove'), fc.nat(), element);

  it('reads every element as a fresh reading of its list does, however the lists were edited', () => {
    fc.assert(
      fc.property(fc.array(element, { minLength: 1, maxLength: 200 }), fc.array(edit, { maxLength: 12 }), (start, edits) => {
        const reader = createMarkupReader();
        let list = ElementList.from(start);
        let before: { array: ScriptElement[]; read: MarkupOf } | undefined;
        const check = () => {
          const array = list.toArray();
          const open = openCommentsBefore(array);
          const read = reader.of(list);
          array.forEach((e, i) => expect(read(i)).toEqual(elementMarkup(e.kind, e.text, open[i])));
          // The same stamp: a record held at the same index reads as it did.
          if (before && read.stamp === before.read.stamp) {
            array.forEach((e, i) => {
              if (before!.array[i] === e) expect(read(i)).toEqual(before!.read(i));
            });
          }
          before = { array, read };
        };
        check();
        for (const [op, at, record] of edits) {
          if (op === 'insert') list = list.splice(at % (list.length + 1), 0, [record]);
          else if (op === 'remove' && list.length > 1) list = list.splice(at % list.length, 1);
          else list = list.set(at % list.length, record);
          check();
        }
      }),
      { numRuns: 300 },
    );
  });
});
