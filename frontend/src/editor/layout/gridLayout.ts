import { codePointLength, codePoints, hasNoSurrogates } from '../../model/codePoints';
import { columnRegionAt, columnRegions, columnsEndMarker, columnsStartMarker, isMarkerElement, markerOf, type ColumnRegion, type ColumnRegionSource } from '../../model/columns';
import { defaultGridWidth, lineIndentOf, lineWidthsByKind, parentheticalInColumn } from '../../model/elementTypes';
import { sharedEnds, type ElementSource } from '../../model/elementList';
import { blankLinesBetween, elementKinds, type ElementKind, type ScriptElement } from '../../model/elements';
import { isCentredText } from '../../model/markup';
import { movedRegion } from '../../model/sectionList';
import { ShiftedList, type ShiftRule } from '../../model/shiftedList';
import { ItemTable } from './itemTable';
import { firstLineAtOrAfter as firstLineIn, LineList, type LineSource } from './lineList';
import type { PageMove } from './pagination';

/**
 * The character grid of the writing surface: element texts wrapped to the
 * width of their kind, one grid row per line, blank rows between elements as
 * the stored text form has them, and dual-dialogue column sections laid out
 * side by side. Rows run on without pages; pagination.ts cuts them into
 * pages. Everything here is a pure function of its arguments (the wrap cache
 * only remembers results), except that a layout asked to work in place takes
 * over the previous layout's line list.
 */

/** One laid-out line. */
export interface LayoutLine {
  /** Index of the element in the element list. */
  readonly element: number;
  readonly kind: ElementKind;
  /** Code-point offset of the line's first character within the element's text. */
  readonly startOffset: number;
  /** The line's text; the space at which a line was broken belongs to no line. */
  readonly text: string;
  /** True for an element's first line, false for its continuation lines. */
  readonly isFirstLine: boolean;
  /** Grid row: whole from 0 in `layoutLines`; the (possibly fractional) surface row after pagination. */
  readonly row: number;
  /** Grid column of the line's first character, from the left edge of the text area. */
  readonly indent: number;
}

/** One piece of a wrapped text: its code-point offset and its text. */
export interface WrapFragment {
  readonly offset: number;
  readonly text: string;
}

/**
 * A memo of wrapped element texts, one entry per element record, found by
 * the record's identity. An entry never keeps its record alive.
 */
export interface WrapCache {
  /** The fragments of the text at the width; the stored list when this record was last wrapped with both. */
  wrap(element: ScriptElement, text: string, width: number): readonly WrapFragment[];
}

/** Where the two sides of a column section sit on a grid: side width and each side's first column. */
export interface ColumnGeometry {
  readonly width: number;
  readonly leftCol: number;
  readonly rightCol: number;
}

/** Where a parenthetical sits inside a column side: indent past the side's column and width. */
export interface ParentheticalGeometry {
  readonly indent: number;
  readonly width: number;
}

/** The outline of one side of one column section on one page. */
export interface ColumnFrame {
  readonly side: 'left' | 'right';
  /** Index of the side's first element. */
  readonly from: number;
  /** One past the side's last element. */
  readonly to: number;
  /** Grid column of the side's left edge. */
  readonly col: number;
  /** First row of the frame. */
  readonly row: number;
  /** Rows from the first to the last row of the frame, both included. */
  readonly rowCount: number;
  /** The side's width in columns. */
  readonly width: number;
}

/** Columns between the two sides of a section. */
const gutter = 4;

/** Whole number nearest to the value, halves upward. */
function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

/** The sides of a column section on a grid `width` columns wide (60: sides 28 wide at columns 0 and 32). */
export function columnGeometry(width: number = defaultGridWidth): ColumnGeometry {
  const side = Math.max(1, Math.floor((width - gutter) / 2));
  return { width: side, leftCol: 0, rightCol: side + gutter };
}

/** A parenthetical inside a column side `sideWidth` wide (28: indent 5, width 20). */
export function parentheticalGeometry(sideWidth: number): ParentheticalGeometry {
  return {
    indent: roundHalfUp(sideWidth * parentheticalInColumn.indent),
    width: Math.max(1, roundHalfUp(sideWidth * parentheticalInColumn.width)),
  };
}

/**
 * The text broken into lines of at most `width` code points (at least 1),
 * each at the last space (U+0020) within reach; a word longer than the width
 * is cut at the width. The one space at a break is dropped. An empty text is
 * one empty fragment.
 */
export function wrapText(text: string, width: number): WrapFragment[] {
  if (text === '') return [{ offset: 0, text: '' }];
  const n = width >= 1 ? Math.floor(width) : 1;
  const points = hasNoSurrogates(text) ? undefined : codePoints(text);
  const count = points ? points.length : text.length;
  const slice = points ? (a: number, b: number) => points.slice(a, b).join('') : (a: number, b: number) => text.slice(a, b);
  const isSpace = points ? (i: number) => points[i] === ' ' : (i: number) => text.charCodeAt(i) === 32;
  const fragments: WrapFragment[] = [];
  let a = 0;
  while (count - a > n) {
    let b = a + n;
    while (b > a && !isSpace(b)) b--;
    if (b > a) {
      fragments.push({ offset: a, text: slice(a, b) });
      a = b + 1;
      // A space that ends the text at a break leaves no empty line after it.
      if (a === count) return fragments;
    } else {
      fragments.push({ offset: a, text: slice(a, a + n) });
      a += n;
    }
  }
  fragments.push({ offset: a, text: slice(a, count) });
  return fragments;
}

/** A new, empty wrap cache; the editor keeps one for its lifetime. */
export function createWrapCache(): WrapCache {
  const entries = new WeakMap<ScriptElement, { text: string; width: number; frags: readonly WrapFragment[] }>();
  return {
    wrap(element, text, width) {
      const entry = entries.get(element);
      if (entry && entry.width === width && entry.text === text) return entry.frags;
      const frags = wrapText(text, width);
      entries.set(element, { text, width, frags });
      return frags;
    },
  };
}

type Wrap = (element: ScriptElement, width: number) => readonly WrapFragment[];

/**
 * The laid-out lines of the elements on a grid `width` columns wide, in
 * element order; a column section gives all lines of its left side, then all
 * of its right side, both from the section's first row. Through the cache
 * when one is given.
 */
export function layoutLines(
  elements: ElementSource,
  width: number = defaultGridWidth,
  cache?: WrapCache,
): LayoutLine[] {
  return relayoutLines(undefined, elements, width, cache).lines.toArray();
}

/**
 * A layout with what it takes to redo it after an edit: for every element
 * that begins a top-level item (an element outside the sections, or a
 * section's start marker), the row reached before it and the kind laid out
 * last; and which elements are column markers.
 */
export interface LineLayout {
  readonly elements: ElementSource;
  readonly width: number;
  readonly lines: LineList;
  /** Per element: the row reached before the item it begins, the kind laid out last (as its `kindCode`), and its marker. */
  readonly items: ItemTable;
  /**
   * When the edit from the previous layout changed only line texts: the lines [from, to) it
   * rewrote, each keeping its element, kind, row and first-line flag; every other line is the
   * previous record.
   */
  readonly retexted?: LineRange;
  /** When the edit from the previous layout moved lines: which lines are new and how the rest moved. */
  readonly moved?: LineMove;
}

/**
 * An edit of a line list: the lines before `from` are the previous records, those in [from, to)
 * are new, and from `to` on they are the previous lines from `oldTo` on, moved by `rows` rows and
 * `elements` elements (the same records when neither moved).
 */
export interface LineMove {
  readonly from: number;
  readonly to: number;
  readonly oldTo: number;
  readonly rows: number;
  readonly elements: number;
}

/** The lines [from, to) of a layout. */
export interface LineRange {
  readonly from: number;
  readonly to: number;
}

/** How a new layout may treat the one before it. */
export interface RelayoutOptions {
  /** The previous layout is given up. */
  readonly inPlace?: boolean;
  /** Lines a chunk of a new line list holds, and elements a chunk of its item table (small ones in tests, to reach the chunks' edges). */
  readonly chunkLines?: number;
}

/** 1 for the markers a section search stops at that can open one, 2 for an end marker. */
function stopOf(element: ScriptElement): number {
  if (isMarkerElement(element, columnsStartMarker)) return 1;
  if (isMarkerElement(element, columnsEndMarker)) return 2;
  return 0;
}

/**
 * The layout of `elements`, the same as a full layout gives, reusing the
 * previous layout where the edit cannot reach: the elements before the first
 * changed record (back to the last item a section search from before it
 * cannot cross) and, once the walk past the last changed record meets an
 * item in the same state as before, everything after it, moved by the rows
 * and elements the edit added. Given the successive `ElementList`s of a
 * document, finding what changed costs what the edit touched.
 */
export function relayoutLines(
  previous: LineLayout | undefined,
  elements: ElementSource,
  width: number = defaultGridWidth,
  cache?: WrapCache,
  options: RelayoutOptions = {},
): LineLayout {
  const wrap: Wrap = cache
    ? (element, w) => cache.wrap(element, element.text, w)
    : (element, w) => wrapText(element.text, w);
  const count = elements.length;
  const old = previous && previous.width === width ? previous : undefined;

  // The unchanged records at both ends.
  let head = 0;
  let tail = 0;
  if (old) {
    const oldCount = old.elements.length;
    ({ head, tail } = sharedEnds(old.elements, elements));
    if (head === count && count === oldCount) return { ...old, elements, retexted: { from: 0, to: 0 }, moved: undefined };
    const retexted = count === oldCount ? rewrapTexts(old, elements, head, count - tail, wrap) : undefined;
    if (retexted) return retexted;
  }
  const shift = old ? count - old.elements.length : 0;
  const changedEnd = count - tail; // first record of the unchanged tail, new indexes

  let start = 0;
  // The lines before the walk's start are the previous layout's first `kept` lines.
  let kept = 0;
  if (old && head > 0) {
    // A section search from a start marker reaches the edit unless a start or end marker lies between.
    const back = old.items.lastStopBefore(head);
    start = back >= 0 && old.items.stop(back) === 1 && old.items.row(back) >= 0 ? back : head;
    // Inside a section, or past the end of the previous list, the walk restarts at the item before.
    while (start > 0 && (start >= old.elements.length || old.items.row(start) < 0)) start--;
    kept = old.lines.firstLineAtOrAfter(start);
  }

  // The lines the walk lays out, and the item entries of the elements it passes, from the walk's start on.
  const walked: LayoutLine[] = [];
  const entries: { rows: number[]; previous: number[]; stops: number[] } = { rows: [], previous: [], stops: [] };
  const enter = (row: number, previous: number, stop: number) => {
    entries.rows.push(row);
    entries.previous.push(previous);
    entries.stops.push(stop);
  };
  const widths = lineWidthsByKind(width);
  let row = old && start > 0 ? old.items.row(start) : 0;
  let last: ElementKind | undefined = old && start > 0 ? kindOfCode[old.items.previous(start)] : undefined;
  let i = start;
  while (i < count) {
    if (old && i >= changedEnd && old.items.row(i - shift) >= 0 && old.items.previous(i - shift) === kindCode(last)) {
      const rows = row - old.items.row(i - shift);
      const oldFrom = old.lines.firstLineAtOrAfter(i - shift);
      const same = shift === 0 && rows === 0 && old.items.begins(start, entries);
      const items = same ? old.items : old.items.replace(start, i - shift, entries, rows);
      // Nothing moved past the walk and its lines keep their places: only their texts are new.
      if (shift === 0 && rows === 0 && sameLinePlaces(old.lines, kept, oldFrom, walked)) {
        const lines = old.lines.replace(kept, oldFrom, walked);
        return { elements, width, lines, items, retexted: { from: kept, to: kept + walked.length } };
      }
      const moved = { from: kept, to: kept + walked.length, oldTo: oldFrom, rows, elements: shift };
      const lines = old.lines.replace(kept, oldFrom, walked, undefined, undefined, { elements: shift, rows, pages: 0 });
      return { elements, width, lines, items, retexted: undefined, moved };
    }
    const element = elements.at(i) as ScriptElement;
    const stop = stopOf(element);
    enter(row, kindCode(last), stop);
    const region = stop === 1 ? columnRegionAt(elements, i) : undefined;
    if (region) {
      if (last !== undefined) row += 1;
      row = layoutSection(elements, region, row, width, wrap, walked);
      // The section's other elements begin no item.
      for (let j = i + 1; j <= region.endIndex && j < count; j++) enter(-1, 0, stopOf(elements.at(j) as ScriptElement));
      last = 'action';
      i = region.endIndex + 1;
      continue;
    }
    if (last !== undefined) row += blankLinesBetween(last, element.kind);
    const kind = element.kind;
    row = pushLines(walked, i, kind, wrap(element, widths[kind]), row, indentFor(element, width));
    last = kind;
    i++;
  }
  if (!old) return { elements, width, lines: LineList.from(walked, { chunkLines: options.chunkLines }), items: ItemTable.from(entries, options.chunkLines) };
  const oldLength = old.lines.length;
  const moved = { from: kept, to: kept + walked.length, oldTo: oldLength, rows: 0, elements: 0 };
  const items = old.items.replace(start, old.elements.length, entries);
  return { elements, width, lines: old.lines.replace(kept, oldLength, walked), items, retexted: undefined, moved };
}

/** Whether the new lines take the places of the old lines [from, to): same count, and each keeps its element, kind, row and first-line flag. */
function sameLinePlaces(old: LineSource, from: number, to: number, lines: readonly LayoutLine[]): boolean {
  if (to - from !== lines.length) return false;
  for (let k = 0; k < lines.length; k++) {
    const was = old.at(from + k)!;
    const line = lines[k];
    if (line.element !== was.element || line.kind !== was.kind || line.row !== was.row || line.isFirstLine !== was.isFirstLine) return false;
  }
  return true;
}

/**
 * The layout after an edit that changed only the texts of the records [from, to), when each of
 * them is an item of its own (outside every section, no marker before or after) that keeps its
 * kind and its number of lines: every row stays, so only those records' lines are new. None when
 * the edit is not of that shape.
 */
function rewrapTexts(old: LineLayout, elements: ElementSource, from: number, to: number, wrap: Wrap): LineLayout | undefined {
  const widths = lineWidthsByKind(old.width);
  const changed: { first: number; kind: ElementKind; frags: readonly WrapFragment[] }[] = [];
  for (let i = from; i < to; i++) {
    const before = old.elements.at(i) as ScriptElement;
    const element = elements.at(i) as ScriptElement;
    if (old.items.row(i) < 0 || element.kind !== before.kind) return undefined;
    if (markerOf(before.text) !== undefined || markerOf(element.text) !== undefined) return undefined;
    const first = old.lines.firstLineAtOrAfter(i);
    const end = old.lines.firstLineAtOrAfter(i + 1);
    const frags = wrap(element, widths[element.kind]);
    if (frags.length !== end - first) return undefined;
    changed.push({ first, kind: element.kind, frags });
  }
  let lines = old.lines;
  for (let c = 0; c < changed.length; c++) {
    const { first, kind, frags } = changed[c];
    const made: LayoutLine[] = [];
    pushLines(made, from + c, kind, frags, lines.at(first)!.row, indentFor(elements.at(from + c) as ScriptElement, old.width));
    lines = lines.replace(first, first + made.length, made);
  }
  return { ...old, elements, lines, retexted: { from: changed[0].first, to: lines.firstLineAtOrAfter(to) }, moved: undefined };
}

/** Codes of the kinds in a layout's `itemPrevious`: 0 for none. */
const kindCodes: ReadonlyMap<ElementKind, number> = new Map(elementKinds.map((kind, i) => [kind, i + 1]));
const kindOfCode: readonly (ElementKind | undefined)[] = [undefined, ...elementKinds];

function kindCode(kind: ElementKind | undefined): number {
  return kind === undefined ? 0 : (kindCodes.get(kind) as number);
}

/** One line per fragment of element `element` from `row` on, added at the end; answers the row after the last. */
function pushLines(
  lines: LayoutLine[],
  element: number,
  kind: ElementKind,
  frags: readonly WrapFragment[],
  row: number,
  indentOf: (text: string) => number,
): number {
  for (let k = 0; k < frags.length; k++) {
    const { offset, text } = frags[k];
    lines.push({ element, kind, startOffset: offset, text, isFirstLine: k === 0, row: row++, indent: indentOf(text) });
  }
  return row;
}

/** Where each line of an element outside the sections begins; centred text ("> … <") is centred line by line. */
function indentFor(element: ScriptElement, width: number): (text: string) => number {
  const kind = element.kind;
  if (kind === 'action' && isCentredText(element.text)) return (text) => Math.max(0, Math.floor((width - codePointLength(text)) / 2));
  return (text) => lineIndentOf(kind, codePointLength(text), width);
}

/** Lays out both sides of a section from row `start`; answers the first row after it. */
function layoutSection(
  elements: ElementSource,
  region: ColumnRegion,
  start: number,
  width: number,
  wrap: Wrap,
  lines: LayoutLine[],
): number {
  const geometry = columnGeometry(width);
  const paren = parentheticalGeometry(geometry.width);
  const side = (from: number, to: number, col: number): number => {
    let row = start;
    let previous: ElementKind | undefined;
    for (let i = from; i < to; i++) {
      const element = elements.at(i) as ScriptElement;
      if (previous !== undefined) row += blankLinesBetween(previous, element.kind);
      const kind = element.kind;
      const frags = wrap(element, kind === 'parenthetical' ? paren.width : geometry.width);
      // Inside a column a cue is centred (an odd remainder to the right) and nothing is right-aligned.
      const indentOf =
        kind === 'parenthetical'
          ? () => col + paren.indent
          : kind === 'character'
            ? (text: string) => col + Math.max(0, Math.floor((geometry.width - codePointLength(text)) / 2))
            : () => col;
      row = pushLines(lines, i, kind, frags, row, indentOf);
      previous = kind;
    }
    return row;
  };
  const leftEnd = side(region.startIndex + 1, region.sepIndex, geometry.leftCol);
  const rightEnd = side(region.sepIndex + 1, region.endIndex, geometry.rightCol);
  return Math.max(start + 1, leftEnd, rightEnd);
}

/** Index of the first line whose element index is at least `element` (lines are in element order). */
export function firstLineAtOrAfter(lines: LineSource, element: number): number {
  return firstLineIn(lines, element);
}

/**
 * The page (from 0) of a surface row, pages `stride` rows apart. A page's
 * first row is a multiple of a stride that is often fractional; the
 * allowance keeps it on its own page where floating point falls just short.
 */
export function pageOfRow(row: number, stride: number): number {
  return Math.floor(row / stride + 1e-9);
}

/**
 * The frames of every column section: for each page the section's lines
 * touch (page = floor(row / stride)), a left and a right frame spanning the
 * rows of both sides on that page. With the default stride all rows are one
 * page. A section without lines has no frames. `regions` are the list's
 * sections when the caller has them already.
 */
export function columnFrames(
  elements: readonly ScriptElement[],
  lines: LineSource,
  width: number = defaultGridWidth,
  stride: number = Infinity,
  regions: ColumnRegionSource = columnRegions(elements),
): ColumnFrame[] {
  return columnFramesAfter(undefined, lines, width, stride, regions).frames;
}

/** One section's frames with what tells whether they still hold: its markers, its lines and their records. */
interface SectionFrames {
  readonly region: ColumnRegion;
  readonly first: number;
  readonly end: number;
  /** A copy of the lines' records; none when the frames were carried over from a moved section. */
  readonly records: readonly LayoutLine[] | undefined;
  readonly frames: readonly ColumnFrame[];
}

/** Section records move by [elements, lines]: their markers and frames with the elements, their lines with the lines. */
const sectionMoves: ShiftRule<SectionFrames> = {
  size: 2,
  move: ({ region, first, end, frames }, [elements, lines]) => ({
    region: elements === 0 ? region : movedRegion(region, elements),
    first: first + lines,
    end: end + lines,
    records: undefined,
    frames: elements === 0 ? frames : frames.map((frame) => movedFrame(frame, elements)),
  }),
};

/**
 * The frames of a layout's sections with what it takes to redo them after an edit: per section,
 * in order, its markers, its lines, their records and its frames, as a persistent list whose
 * sections after an edit move by a shift of their chunks.
 */
export class FrameLayout {
  private all: ColumnFrame[] | undefined;

  /** Made by `columnFramesAfter`. */
  constructor(
    readonly lines: LineSource,
    /** How many lines there were. */
    readonly lineCount: number,
    readonly width: number,
    readonly stride: number,
    readonly sections: ShiftedList<SectionFrames>,
    /** The sections as given. */
    readonly regions: ColumnRegionSource,
    /** The section found last by `sectionAfter`: typing asks for the same one key after key. */
    private near = 0,
  ) {}

  /** The first section whose lines end after line `line`; `sections.length` when none does. */
  sectionAfter(line: number): number {
    const sections = this.sections;
    const s = Math.min(this.near, sections.length);
    if ((s === sections.length || sections.at(s)!.end > line) && (s === 0 || sections.at(s - 1)!.end <= line)) return s;
    return (this.near = sections.firstPassing((section) => section.end > line));
  }

  /** Every frame, section by section: made when first asked for. */
  get frames(): ColumnFrame[] {
    if (!this.all) {
      const all: ColumnFrame[] = [];
      for (const section of this.sections) for (const frame of section.frames) all.push(frame);
      this.all = all;
    }
    return this.all;
  }

  /** The frames with a row from `first` to `last`, both included, in order; reads the sections near those rows alone. */
  framesInRows(first: number, last: number): ColumnFrame[] {
    const lines = this.lines;
    // Sections follow each other down the rows, each below the last row of the one before; one
    // without lines has no frames, and the line after it stands for it in the search.
    const after = this.sections.firstPassing((section) => section.first >= lines.length || lines.at(section.first)!.row > last);
    const found: ColumnFrame[] = [];
    for (let s = after - 1; s >= 0; s--) {
      const frames = this.sections.at(s)!.frames;
      if (frames.length === 0) continue;
      const bottom = frames[frames.length - 1];
      if (bottom.row + bottom.rowCount - 1 < first) break;
      for (let f = frames.length - 1; f >= 0; f--) {
        const frame = frames[f];
        if (frame.row + frame.rowCount - 1 >= first && frame.row <= last) found.push(frame);
      }
    }
    return found.reverse();
  }
}

/**
 * `columnFrames`, keeping the frames of every section whose markers and
 * line records are those of the previous layout. Told how the lines came
 * from the previous ones (a pagination's `moved`), the sections wholly
 * before the new lines keep their frames and those wholly after them take
 * their previous frames moved by the elements, without reading their lines,
 * and only the sections between are looked at.
 */
export function columnFramesAfter(
  previous: FrameLayout | undefined,
  lines: LineSource,
  width: number,
  stride: number,
  regions: ColumnRegionSource,
  moved?: PageMove,
  /** Sections a chunk of a new frame list holds (small ones in tests, to reach the chunks' edges). */
  chunkSections?: number,
): FrameLayout {
  const old = previous && previous.width === width && previous.stride === stride ? previous : undefined;
  const made = (sections: ShiftedList<SectionFrames>, near?: number) => new FrameLayout(lines, lines.length, width, stride, sections, regions, near);
  // The same lines and the same sections: the same frames.
  if (old && old.lines === lines && old.lineCount === lines.length && (old.regions === regions || sameRegions(old.sections, regions))) return old;
  const move = old && moved && moved.before === old.lines && moved.pages === 0 ? moved : undefined;
  /** The frames of the section, its previous ones when its markers and line records are those of the previous layout. */
  const framesOf = (region: ColumnRegion): SectionFrames => {
    const first = firstLineAtOrAfter(lines, region.startIndex + 1);
    const end = firstLineAtOrAfter(lines, region.endIndex);
    const before = old ? sectionAt(old.sections, region.startIndex) : undefined;
    if (before !== undefined && sameRegion(before.region, region) && before.records !== undefined && sameLines(before.records, lines, first, end)) {
      return before.first === first && before.end === end ? before : { ...before, first, end };
    }
    return { region, first, end, records: linesFrom(lines, first, end), frames: sectionFrames(region, lines, first, end, stride, columnGeometry(width)) };
  };
  if (move) {
    const sections = old!.sections;
    const lineShift = move.to - move.oldTo;
    // The sections before `keep` lie wholly before the new lines.
    const keep = old!.sectionAfter(move.from);
    if (lineShift === 0 && move.elements === 0 && old!.regions === regions) {
      // Typing: the same sections, no line moved; those whose lines it rewrote are looked at again.
      let reached = keep;
      while (reached < sections.length && sections.at(reached)!.first < move.to) reached++;
      if (reached === keep) return made(sections, keep);
      const between: SectionFrames[] = [];
      for (let s = keep; s < reached; s++) between.push(framesOf(regions.at(s)!));
      const unchanged = between.every((section, b) => section === sections.at(keep + b));
      return made(unchanged ? sections : sections.replace(keep, reached, between), keep);
    }
    // The sections from `tail` on lie wholly after them; in the new list they are counted from its end.
    const tail = sections.firstPassing((section) => section.first >= move.oldTo);
    const countShift = regions.length - sections.length;
    const same = (s: number, r: number, shift = 0) => s < 0 || s >= sections.length || (r >= 0 && r < regions.length && sameRegion(sections.at(s)!.region, regions.at(r)!, shift));
    // The regions are those of the list the lines were laid out from: markers before the new
    // lines' elements are those of the previous list and those after them moved alike, so the
    // sections on either side match as a whole when the ones next to the new lines match.
    if (keep <= tail + countShift && same(keep - 1, keep - 1) && same(tail, tail + countShift, move.elements)) {
      const between: SectionFrames[] = [];
      for (let r = keep; r < tail + countShift; r++) between.push(framesOf(regions.at(r)!));
      return made(sections.replace(keep, tail, between, [move.elements, lineShift]), keep);
    }
  }
  return made(ShiftedList.from(Array.from(regions, framesOf), sectionMoves, chunkSections));
}

/** The frame of a section moved on by `shift` elements. */
function movedFrame(frame: ColumnFrame, shift: number): ColumnFrame {
  const { side, col, row, rowCount, width } = frame;
  return { side, from: frame.from + shift, to: frame.to + shift, col, row, rowCount, width };
}

/** The section of the list that starts at that element, if any (the list is in element order). */
function sectionAt(sections: ShiftedList<SectionFrames>, startIndex: number): SectionFrames | undefined {
  const found = sections.at(sections.firstPassing((section) => section.region.startIndex >= startIndex));
  return found?.region.startIndex === startIndex ? found : undefined;
}

function sameRegions(sections: ShiftedList<SectionFrames>, regions: ColumnRegionSource): boolean {
  if (sections.length !== regions.length) return false;
  for (let r = 0; r < regions.length; r++) if (!sameRegion(sections.at(r)!.region, regions.at(r)!)) return false;
  return true;
}

/** Whether section b is section a moved on by `shift` elements. */
function sameRegion(a: ColumnRegion, b: ColumnRegion, shift = 0): boolean {
  return a.startIndex + shift === b.startIndex && a.sepIndex + shift === b.sepIndex && a.endIndex + shift === b.endIndex;
}

/** Whether the lines [first, end) are those records. */
function sameLines(records: readonly LayoutLine[], lines: LineSource, first: number, end: number): boolean {
  if (records.length !== end - first) return false;
  for (let k = 0; k < records.length; k++) if (records[k] !== lines.at(first + k)) return false;
  return true;
}

/** A new array of the lines [first, end). */
function linesFrom(lines: LineSource, first: number, end: number): LayoutLine[] {
  const out: LayoutLine[] = [];
  for (let l = first; l < end; l++) out.push(lines.at(l)!);
  return out;
}

/** The frames of one section whose lines are [first, end). */
function sectionFrames(
  region: ColumnRegion,
  lines: LineSource,
  first: number,
  end: number,
  stride: number,
  geometry: ColumnGeometry,
): ColumnFrame[] {
  const pages = new Map<number, { top: number; bottom: number }>();
  for (let l = first; l < end; l++) {
    const row = lines.at(l)!.row;
    const page = pageOfRow(row, stride);
    const span = pages.get(page);
    if (!span) pages.set(page, { top: row, bottom: row });
    else {
      span.top = Math.min(span.top, row);
      span.bottom = Math.max(span.bottom, row);
    }
  }
  const frames: ColumnFrame[] = [];
  const spans = [...pages.values()].sort((a, b) => a.top - b.top);
  for (const { top, bottom } of spans) {
    const rowCount = bottom - top + 1;
    frames.push({
      side: 'left',
      from: region.startIndex + 1,
      to: region.sepIndex,
      col: geometry.leftCol,
      row: top,
      rowCount,
      width: geometry.width,
    });
    frames.push({
      side: 'right',
      from: region.sepIndex + 1,
      to: region.endIndex,
      col: geometry.rightCol,
      row: top,
      rowCount,
      width: geometry.width,
    });
  }
  return frames;
}
