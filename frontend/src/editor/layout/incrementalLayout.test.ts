import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { columnRegions, columnsEndMarker, columnSeparatorMarker, columnsStartMarker, markerOf, type ColumnRegion } from '../../model/columns';
import { movedRegion } from '../../model/sectionList';
import { regionsOfList } from '../../model/columnSections';
import { DocumentCursor } from '../../model/documentCursor';
import { ElementPosition, elementKinds, makeElement, type ScriptElement } from '../../model/elements';
import {
  columnFrames,
  columnFramesAfter,
  createWrapCache,
  layoutLines,
  relayoutLines,
  type FrameLayout,
  type LineLayout,
} from './gridLayout';
import { lineEdit, paginate, repaginate, type ListPagination, type PaginationState } from './pagination';

/** A pagination with its lines as an array, as `paginate` gives it. */
const plain = (pagination: ListPagination) => ({ ...pagination, lines: pagination.lines.toArray() });

/** Lines a chunk of the line lists holds: small, so that edits meet the chunks' edges. */
const chunkLines = fc.integer({ min: 1, max: 8 });

const texts = [
  '',
  'Hi.',
  'A short line of action.',
  'A much longer line of action that goes on past the width of one grid row and wraps onto a second row.',
  'INT. HOUSE - DAY',
  'BOB',
  '(quietly)',
  columnsStartMarker,
  ` ${columnSeparatorMarker}`,
  columnsEndMarker,
  '===',
];

const element = fc
  .tuple(fc.constantFrom(...elementKinds), fc.constantFrom(...texts))
  .map(([kind, text]) => makeElement(kind, text));

/** A cue with one to six lines of dialogue and parentheticals: what a page break splits under "(MORE)". */
const speech = fc
  .tuple(
    fc.constantFrom('BOB', 'ANN'),
    fc.array(fc.tuple(fc.constantFrom('dialogue' as const, 'parenthetical' as const), fc.constantFrom(...texts.slice(1, 4))), {
      minLength: 1,
      maxLength: 6,
    }),
  )
  .map(([cue, body]) => [makeElement('character', cue), ...body.map(([kind, text]) => makeElement(kind, text))]);

/** Scripts of single elements of any kind and text, and whole speeches. */
const script = fc
  .array(fc.oneof(element.map((one) => [one]), speech), { maxLength: 30 })
  .map((parts) => parts.flat());

/**
 * One edit of a list: a record replaced, inserted or removed, or typed in (its text grown, its
 * kind kept); the other records keep their identity.
 */
const edit = fc.oneof(
  fc.tuple(fc.constant('set' as const), fc.nat(), element),
  fc.tuple(fc.constant('type' as const), fc.nat(), element),
  fc.tuple(fc.constant('insert' as const), fc.nat(), element),
  fc.tuple(fc.constant('remove' as const), fc.nat(), element),
  fc.tuple(fc.constant('replaceRun' as const), fc.nat(), element),
);

function applyEdit(list: readonly ScriptElement[], [op, at, record]: [string, number, ScriptElement]): ScriptElement[] {
  const next = list.slice();
  const i = list.length === 0 ? 0 : at % (op === 'insert' ? list.length + 1 : list.length);
  if (op === 'insert' || list.length === 0) next.splice(i, 0, record);
  else if (op === 'set') next[i] = record;
  else if (op === 'type') next[i] = makeElement(list[i].kind, list[i].text + (record.text.length % 2 === 0 ? 'x' : ' word'));
  else if (op === 'remove') next.splice(i, 1);
  else next.splice(i, 3, record, makeElement(record.kind, record.text));
  return next;
}

/** A dual-dialogue section of two short speeches. */
const section = () => [
  makeElement('action', columnsStartMarker),
  makeElement('character', 'ANN'),
  makeElement('dialogue', 'Left.'),
  makeElement('action', columnSeparatorMarker),
  makeElement('character', 'BOB'),
  makeElement('dialogue', 'Right.'),
  makeElement('action', columnsEndMarker),
];

describe('relayoutLines over a series of edits', () => {
  it('gives the same lines as a full layout after every edit', () => {
    fc.assert(
      fc.property(fc.array(element, { maxLength: 40 }), fc.array(edit, { minLength: 1, maxLength: 12 }), chunkLines, (start, edits, size) => {
        let list = start;
        let layout: LineLayout = relayoutLines(undefined, list, 60, undefined, { chunkLines: size });
        for (const step of edits) {
          const before = layout;
          const was = before.lines.toArray();
          list = applyEdit(list, step);
          layout = relayoutLines(layout, list, 60);
          expect(layout.lines.toArray()).toEqual(layoutLines(list, 60));
          // The previous layout's lines are as they were.
          expect(before.lines.toArray()).toEqual(was);
        }
      }),
      { numRuns: 400 },
    );
  });

  it('keeps the line records of an edit that moves nothing, and answers the same layout for the same list', () => {
    const list = Array.from({ length: 30 }, (_, i) => makeElement(i % 3 === 0 ? 'character' : 'dialogue', `Line ${i}.`));
    const before = relayoutLines(undefined, list, 60);
    expect(relayoutLines(before, list.slice(), 60).lines).toBe(before.lines);
    const edited = list.slice();
    edited[10] = makeElement('dialogue', 'Line ten.');
    const after = relayoutLines(before, edited, 60);
    const changed = after.lines.toArray().filter((line, l) => line !== before.lines.at(l)).map((line) => line.element);
    expect(changed).toEqual([10]);
  });
});

describe('repaginate over a series of edits', () => {
  it('gives the same pages and section frames as a full pagination after every edit', () => {
    fc.assert(
      fc.property(
        script,
        fc.array(edit, { minLength: 1, maxLength: 12 }),
        fc.integer({ min: 3, max: 14 }),
        chunkLines,
        (start, edits, rowsPerPage, size) => {
          let list = start;
          let layout = relayoutLines(undefined, list, 60, undefined, { chunkLines: size });
          let pages: PaginationState = repaginate(undefined, layout.lines, rowsPerPage, 4, columnRegions(list), { chunkLines: size });
          let frames: FrameLayout | undefined;
          for (const step of edits) {
            list = applyEdit(list, step);
            layout = relayoutLines(layout, list, 60);
            pages = repaginate(pages, layout.lines, rowsPerPage, 4, columnRegions(list));
            expect(plain(pages.pagination)).toEqual(paginate(layoutLines(list, 60), rowsPerPage, 4, columnRegions(list)));
            frames = columnFramesAfter(frames, pages.pagination.lines, 60, rowsPerPage + 4, columnRegions(list), undefined, size);
            expect(frames.frames).toEqual(columnFrames(list, pages.pagination.lines, 60, rowsPerPage + 4));
          }
        },
      ),
      {
        numRuns: 400,
        examples: [
          // A section's three elements become two that end on the same row: the lines past it keep
          // their rows and count but not their elements.
          [
            [
              makeElement('scene-heading', columnsStartMarker),
              makeElement('scene-heading', ` ${columnSeparatorMarker}`),
              makeElement('parenthetical', ''),
              makeElement('parenthetical', texts[3]),
              makeElement('parenthetical', ''),
              makeElement('scene-heading', columnsEndMarker),
              makeElement('scene-heading', ''),
              makeElement('scene-heading', ''),
              makeElement('scene-heading', ''),
            ],
            [['replaceRun', 2, makeElement('dialogue', texts[3])]],
            3,
            128,
          ],
        ],
      },
    );
  });

  it('gives the same pages and frames when each step gives up the last layout and pages and is told the edit', () => {
    fc.assert(
      fc.property(
        script,
        fc.array(edit, { minLength: 1, maxLength: 16 }),
        fc.integer({ min: 3, max: 14 }),
        chunkLines,
        (start, edits, rowsPerPage, size) => {
          const inPlace = { inPlace: true, chunkLines: size };
          let list = start;
          let layout = relayoutLines(undefined, list, 60, undefined, inPlace);
          let pages = repaginate(undefined, layout.lines, rowsPerPage, 4, columnRegions(list), inPlace);
          let frames = columnFramesAfter(undefined, pages.pagination.lines, 60, rowsPerPage + 4, columnRegions(list), undefined, size);
          for (const step of edits) {
            list = applyEdit(list, step);
            layout = relayoutLines(layout, list, 60, undefined, inPlace);
            expect(layout.lines.toArray()).toEqual(layoutLines(list, 60));
            pages = repaginate(pages, layout.lines, rowsPerPage, 4, columnRegions(list), { ...inPlace, ...lineEdit(layout) });
            expect(plain(pages.pagination)).toEqual(paginate(layoutLines(list, 60), rowsPerPage, 4, columnRegions(list)));
            frames = columnFramesAfter(frames, pages.pagination.lines, 60, rowsPerPage + 4, columnRegions(list), pages.moved, size);
            expect(frames.frames).toEqual(columnFrames(list, pages.pagination.lines, 60, rowsPerPage + 4));
          }
        },
      ),
      { numRuns: 400 },
    );
  });

  it('generates scripts whose speeches run over pages', () => {
    const carried = fc
      .sample(script, { numRuns: 200, seed: 7 })
      .filter((list) => paginate(layoutLines(list, 60), 8, 4, columnRegions(list)).marks.length > 0);
    expect(carried.length).toBeGreaterThan(20);
  });

  it('tells the pagination what an edit changed and leaves the previous lists as they were', () => {
    const list = Array.from({ length: 80 }, (_, i) => makeElement('action', `Line ${i}.`));
    const layout = relayoutLines(undefined, list, 60, undefined, { chunkLines: 4 });
    const laidBefore = layout.lines.toArray();
    const pages = repaginate(undefined, layout.lines, 10, 4, undefined, { chunkLines: 4 });
    const pagedBefore = pages.pagination.lines.toArray();
    const typed = list.slice();
    typed[40] = makeElement('action', 'Line forty.');
    const retyped = relayoutLines(layout, typed, 60, undefined, { inPlace: true });
    expect(retyped.retexted).toEqual({ from: 40, to: 41 });
    expect(retyped.lines.toArray()).toEqual(layoutLines(typed, 60));
    // Other sections than the pages were made with: the pages are made afresh.
    const sections = [{ startIndex: 3, sepIndex: 5, endIndex: 7 }];
    const other = repaginate(pages, retyped.lines, 10, 4, sections, { retexted: retyped.retexted, inPlace: true });
    expect(plain(other.pagination)).toEqual(paginate(layoutLines(typed, 60), 10, 4, sections));
    // A new element: the lines after it move down two rows and on by an element.
    const grown = typed.slice();
    grown.splice(10, 0, makeElement('action', 'New.'));
    const regrown = relayoutLines(retyped, grown, 60, undefined, { inPlace: true });
    expect([regrown.retexted, regrown.moved]).toEqual([undefined, { from: 10, to: 11, oldTo: 10, rows: 2, elements: 1 }]);
    expect(regrown.lines.toArray()).toEqual(layoutLines(grown, 60));
    const repaged = repaginate(other, regrown.lines, 10, 4, sections, { ...lineEdit(regrown), inPlace: true });
    expect(plain(repaged.pagination)).toEqual(paginate(layoutLines(grown, 60), 10, 4, sections));
    expect([layout.lines.toArray(), pages.pagination.lines.toArray()]).toEqual([laidBefore, pagedBefore]);
  });

  it('tells the pagination which lines typing inside a section rewrote while its lines keep their places', () => {
    const list = [
      ...Array.from({ length: 20 }, (_, i) => makeElement('action', `Line ${i}.`)),
      ...section(),
      ...Array.from({ length: 20 }, (_, i) => makeElement('action', `After ${i}.`)),
    ];
    const layout = relayoutLines(undefined, list, 60, undefined, { inPlace: true });
    const pages = repaginate(undefined, layout.lines, 10, 4, columnRegions(list), { inPlace: true });
    const typed = list.slice();
    typed[22] = makeElement('dialogue', 'Left, typed on.');
    const retyped = relayoutLines(layout, typed, 60, undefined, { inPlace: true });
    // The section's four lines are the walk's; the lines around it are the records they were.
    expect(retyped.retexted).toEqual({ from: 20, to: 24 });
    expect(retyped.lines.toArray()).toEqual(layoutLines(typed, 60));
    expect([19, 24].map((l) => retyped.lines.at(l))).toEqual([19, 24].map((l) => layout.lines.at(l)));
    const repaged = repaginate(pages, retyped.lines, 10, 4, columnRegions(typed), { retexted: retyped.retexted, inPlace: true });
    expect(plain(repaged.pagination)).toEqual(paginate(layoutLines(typed, 60), 10, 4, columnRegions(typed)));
    // A side that wraps onto two more lines moves the lines after it down two rows.
    const grown = typed.slice();
    grown[22] = makeElement('dialogue', 'Left, typed on and on until the side of the section wraps.');
    const regrown = relayoutLines(retyped, grown, 60, undefined, { inPlace: true });
    expect(regrown.retexted).toBeUndefined();
    expect(regrown.moved).toMatchObject({ rows: 2, elements: 0 });
    expect(regrown.lines.toArray()).toEqual(layoutLines(grown, 60));
  });

  // Five one-line actions to a page of ten rows; element 40 begins page 8.
  it.each([
    ['retitled', 'Line forty.', [40]],
    // Its second line moves the rest of page 8 down a row; page 9 begins a row later and stays as it was.
    ['wrapped onto two lines', `Line forty ${'goes on '.repeat(8)}`, [40, 40, 41, 42, 43, 44]],
  ])('keeps the paged line records that did not move when a line is %s', (_, text, changedElements) => {
    const list = Array.from({ length: 80 }, (_, i) => makeElement('action', `Line ${i}.`));
    const layout = relayoutLines(undefined, list, 60);
    const before = repaginate(undefined, layout.lines, 10, 4);
    const edited = list.slice();
    edited[40] = makeElement('action', text);
    const after = repaginate(before, relayoutLines(layout, edited, 60).lines, 10, 4);
    const kept = new Set(before.pagination.lines);
    expect(after.pagination.lines.toArray().filter((line) => !kept.has(line)).map((line) => line.element)).toEqual(changedElements);
  });
});

describe('columnFramesAfter', () => {
  it('keeps the frame records of the sections an edit did not reach', () => {
    const list = [...section(), makeElement('action', 'Between.'), ...section()];
    type Laid = { layout: LineLayout; pages: PaginationState; frames: FrameLayout };
    const frame = (elements: ScriptElement[], last?: Laid): Laid => {
      const layout = relayoutLines(last?.layout, elements, 60);
      const pages = repaginate(last?.pages, layout.lines, 54, 4, columnRegions(elements));
      return { layout, pages, frames: columnFramesAfter(last?.frames, pages.pagination.lines, 60, 58, columnRegions(elements)) };
    };
    const first = frame(list);
    const edited = list.slice();
    edited[9] = makeElement('character', 'ANNA');
    const second = frame(edited, first);
    expect(second.frames.frames.slice(0, 2)).toEqual(first.frames.frames.slice(0, 2));
    expect(second.frames.frames[0]).toBe(first.frames.frames[0]);
    expect(second.frames.frames[2]).not.toBe(first.frames.frames[2]);
  });

  // Sections that are not those the moved lines were laid out from, beside an Enter between two
  // page breaks, whose pages alone are walked again: the frames are made from them as given.
  it.each([
    ['one section fewer before the edit', (regions: ColumnRegion[]) => regions.slice(1)],
    ['a section before the edit moved on by one element', (regions: ColumnRegion[]) => [movedRegion(regions[0], 1), regions[1]]],
    ['one section fewer after the edit', (regions: ColumnRegion[]) => regions.slice(0, -1)],
    ['a section after the edit moved on by one element too many', (regions: ColumnRegion[]) => [regions[0], movedRegion(regions[1], 1)]],
  ])('are made from the sections given when they are %s', (_, given) => {
    const actions = (n: number) => Array.from({ length: n }, (_, i) => makeElement('action', `Line ${i}.`));
    const pageBreak = makeElement('action', '===');
    const list = [...section(), ...actions(8), pageBreak, ...actions(2), pageBreak, ...actions(3), ...section()];
    const layout = relayoutLines(undefined, list, 60);
    const pages = repaginate(undefined, layout.lines, 10, 4, columnRegions(list));
    const frames = columnFramesAfter(undefined, pages.pagination.lines, 60, 14, columnRegions(list));
    // Enter after the first action past the first page break.
    const split = [...list.slice(0, 17), makeElement('action', ''), ...list.slice(17)];
    const relaid = relayoutLines(layout, split, 60);
    const repaged = repaginate(pages, relaid.lines, 10, 4, columnRegions(split), lineEdit(relaid));
    const regions = given(columnRegions(split));
    const after = columnFramesAfter(frames, repaged.pagination.lines, 60, 14, regions, repaged.moved);
    expect(after.frames).toEqual(columnFrames(split, repaged.pagination.lines, 60, 14, regions));
  });
});

/** One change a writer makes through the document cursor at element `at` (taken modulo the document), or an undo. */
type CursorEdit =
  | { op: 'type'; at: number; text: string }
  | { op: 'join' | 'section' | 'pageBreak'; at: number }
  | { op: 'enter'; at: number; offset: number }
  | { op: 'paste'; at: number; lines: string[] }
  | { op: 'cut'; at: number; count: number }
  | { op: 'border'; marker: number; after: boolean; lines: string[] }
  | { op: 'undo'; back: number };

const cursorEdit: fc.Arbitrary<CursorEdit> = fc.oneof(
  fc.record({ op: fc.constant('type' as const), at: fc.nat(), text: fc.constantFrom('x', ' ', ' word', ` ${'long words '.repeat(7)}`) }),
  fc.record({ op: fc.constantFrom('join' as const, 'section' as const, 'pageBreak' as const), at: fc.nat() }),
  // Enter at an element's start, inside its text or at its end (offsets past the end are its end).
  fc.record({ op: fc.constant('enter' as const), at: fc.nat(), offset: fc.oneof(fc.constant(0), fc.nat(30), fc.constant(Infinity)) }),
  fc.record({ op: fc.constant('paste' as const), at: fc.nat(), lines: fc.array(fc.constantFrom(...texts), { minLength: 2, maxLength: 24 }) }),
  fc.record({ op: fc.constant('cut' as const), at: fc.nat(), count: fc.integer({ min: 1, max: 20 }) }),
  // Enter (no lines) or a paste at the end of the element before a marker or the start of the one after it.
  fc.record({ op: fc.constant('border' as const), marker: fc.nat(), after: fc.boolean(), lines: fc.oneof(fc.constant<string[]>([]), fc.array(fc.constantFrom(...texts), { minLength: 2, maxLength: 8 })) }),
  fc.record({ op: fc.constant('undo' as const), back: fc.nat() }),
);

/** Scripts of many pages at small page heights: elements, speeches, page breaks and dual-dialogue sections. */
const longScript = fc
  .array(fc.oneof(element.map((one) => [one]), speech, fc.constant(null).map(section), fc.constant([makeElement('action', '===')])), {
    minLength: 10,
    maxLength: 60,
  })
  .map((parts) => parts.flat());

/** Windows of rows a sheet draws: from a row on (whole, so that it meets a frame's edge, or not), so many rows. */
const rowWindows = fc.array(
  fc.tuple(fc.oneof(fc.integer({ min: -5, max: 300 }), fc.double({ min: -5, max: 300, noNaN: true })), fc.oneof(fc.nat(40), fc.double({ min: 0, max: 40, noNaN: true }))),
  { minLength: 1, maxLength: 4 },
);

function applyCursorEdit(cursor: DocumentCursor, edit: CursorEdit): void {
  if (edit.op === 'undo') return;
  if (edit.op === 'border') {
    const markers = cursor.elements.flatMap((element, i) => (markerOf(element.text) === undefined ? [] : [i]));
    if (markers.length === 0) return;
    const marker = markers[edit.marker % markers.length];
    const at = Math.max(0, Math.min(cursor.elements.length - 1, edit.after ? marker + 1 : marker - 1));
    cursor.move(new ElementPosition(at, edit.after ? 0 : Infinity));
    if (edit.lines.length === 0) cursor.splitLine();
    else cursor.insertMultiline(edit.lines.join('\n'));
    return;
  }
  const count = cursor.elementList.length;
  const at = edit.at % count;
  cursor.move(new ElementPosition(at, edit.op === 'join' ? 0 : edit.op === 'enter' ? edit.offset : Infinity));
  if (edit.op === 'type') cursor.insert(edit.text);
  else if (edit.op === 'enter') cursor.splitLine();
  else if (edit.op === 'join') cursor.deleteBackward();
  else if (edit.op === 'section') cursor.insertColumnSection();
  else if (edit.op === 'pageBreak') {
    cursor.splitLine();
    cursor.insert('===');
  } else if (edit.op === 'paste') cursor.insertMultiline(edit.lines.join('\n'));
  else if (edit.op === 'cut') {
    cursor.extend(new ElementPosition(Math.min(count - 1, at + edit.count), 3));
    cursor.deleteSelection();
  }
}

describe("the editor's layout, pages and frames, followed through the document cursor's lists", () => {
  it('are those of a whole layout and pagination of its elements after every edit and undo', () => {
    fc.assert(
      fc.property(longScript, fc.array(cursorEdit, { minLength: 1, maxLength: 14 }), fc.integer({ min: 3, max: 14 }), chunkLines, rowWindows, (start, edits, rowsPerPage, size, windows) => {
        let cursor = DocumentCursor.fromDocument(start);
        const history = [cursor.clone()];
        const cache = createWrapCache();
        const stride = rowsPerPage + 4;
        // As the writing surface chains them: each from the one before, given up and rewritten in place.
        const follow = (last?: { layout: LineLayout; pages: PaginationState; frames: FrameLayout }) => {
          const list = cursor.elementList;
          const regions = regionsOfList(list);
          const layout = relayoutLines(last?.layout, list, 60, cache, { inPlace: true, chunkLines: size });
          const pages = repaginate(last?.pages, layout.lines, rowsPerPage, 4, regions, { ...lineEdit(layout), inPlace: true, chunkLines: size });
          return { layout, pages, frames: columnFramesAfter(last?.frames, pages.pagination.lines, 60, stride, regions, pages.moved, size) };
        };
        let laid = follow();
        for (const edit of edits) {
          if (edit.op === 'undo') cursor = history[history.length - 1 - (edit.back % history.length)].clone();
          else applyCursorEdit(cursor, edit);
          history.push(cursor.clone());
          laid = follow(laid);
          const elements = cursor.elements;
          const regions = columnRegions(elements);
          expect(regionsOfList(cursor.elementList).toArray()).toEqual(regions);
          const whole = paginate(layoutLines(elements, 60), rowsPerPage, 4, regions);
          expect(laid.layout.lines.toArray()).toEqual(layoutLines(elements, 60));
          expect(plain(laid.pages.pagination)).toEqual(whole);
          const frames = columnFrames(elements, whole.lines, 60, stride);
          expect(laid.frames.frames).toEqual(frames);
          for (const [first, rows] of windows) {
            const inRows = frames.filter((frame) => frame.row + frame.rowCount - 1 >= first && frame.row <= first + rows);
            expect(laid.frames.framesInRows(first, first + rows), `rows ${first} to ${first + rows}`).toEqual(inRows);
          }
        }
      }),
      { numRuns: 150 },
    );
  });

  it('generates edits that move page breaks over many pages, carried speeches, page breaks and sections', () => {
    const samples = fc.sample(fc.tuple(longScript, fc.array(cursorEdit, { minLength: 1, maxLength: 14 })), { numRuns: 100, seed: 11 });
    let movedFar = 0;
    let carried = 0;
    let forced = 0;
    let sections = 0;
    for (const [start, edits] of samples) {
      const cursor = DocumentCursor.fromDocument(start);
      const before = paginate(layoutLines(cursor.elements, 60), 6, 4, columnRegions(cursor.elements));
      for (const edit of edits) applyCursorEdit(cursor, edit);
      const after = paginate(layoutLines(cursor.elements, 60), 6, 4, columnRegions(cursor.elements));
      const firsts = (p: typeof before) => p.lines.filter((line, l) => l > 0 && line.row % 10 === 0).map((line) => line.element);
      const a = firsts(before);
      const b = firsts(after);
      let differ = 0;
      for (let q = 0; q < Math.min(a.length, b.length); q++) if (a[q] !== b[q]) differ++;
      if (differ >= 5) movedFar++;
      if (after.marks.length > 0) carried++;
      if (cursor.elements.some((e) => e.text === '===')) forced++;
      if (columnRegions(cursor.elements).length > 0) sections++;
    }
    expect(Math.min(movedFar, carried, forced, sections)).toBeGreaterThan(20);
  });
});
