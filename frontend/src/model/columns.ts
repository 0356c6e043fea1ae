import { codePointLength } from './codePoints';
import type { ElementSource } from './elementList';
import { ElementPosition, type ScriptElement } from './elements';
import { sceneHeadingRules } from './rules/sceneHeadingRules';
import { trimWhitespace, unitFlags } from './whitespace';

/**
 * Dual-dialogue column sections. In an element list a section is delimited by
 * three marker elements, recognised by their trimmed text alone, whatever
 * their kind.
 */

export const columnsStartMarker = '/* COLUMNS */';
export const columnSeparatorMarker = '/* COLUMN */';
export const columnsEndMarker = '/* END COLUMNS */';

/** One of the three marker lines. */
export type ColumnMarker = typeof columnsStartMarker | typeof columnSeparatorMarker | typeof columnsEndMarker;

/** The marker elements of a list, in order: the index of each and which marker it is. */
export interface ColumnMarkers {
  readonly indexes: readonly number[];
  readonly markers: readonly ColumnMarker[];
}

/** One dual-dialogue section of an element list, by element index. */
export interface ColumnRegion {
  /** The "/* COLUMNS *\/" element. */
  readonly startIndex: number;
  /** The first "/* COLUMN *\/" after it. */
  readonly sepIndex: number;
  /** The "/* END COLUMNS *\/" element, or where the search stopped when there is none. */
  readonly endIndex: number;
}

/** Column sections read by index, in element order: an array of them or a `SectionList`. */
export interface ColumnRegionSource extends Iterable<ColumnRegion> {
  readonly length: number;
  /** Section s, for 0 ≤ s < length (an array counts a negative index from its end). */
  at(s: number): ColumnRegion | undefined;
}

/** A section with one side removed: the new list and where the kept side ends. */
export interface CollapsedSection {
  readonly elements: ScriptElement[];
  readonly endIndex: number;
}

/** The role of one line of plain text in its column sections. */
export type ColumnLineRole = 'normal' | 'marker' | 'left' | 'right';

/** A section of a plain text, by the 0-based indexes of its three marker lines. */
export interface ColumnLineRegion {
  readonly startLine: number;
  readonly sepLine: number;
  readonly endLine: number;
}

/** The column structure of a plain text. */
export interface ColumnLines {
  readonly roles: ColumnLineRole[];
  readonly regions: ColumnLineRegion[];
}

// The units a marker line can open with: a marker's first character, or whitespace before it.
const markerOpeners = unitFlags([
  columnsStartMarker[0],
  columnSeparatorMarker[0],
  columnsEndMarker[0],
  ...sceneHeadingRules.whitespace,
]);

/** False only when no line of the text can be a marker line: each of them opens with "/*". */
export function mayHoldColumnMarkers(text: string): boolean {
  return text.includes('/*');
}

/** The marker line that the text is once trimmed; none for any other text. */
export function markerOf(text: string): ColumnMarker | undefined {
  // Most texts are ruled out by their first character.
  const first = text.charCodeAt(0);
  if (markerOpeners[first] !== 1) return undefined;
  const trimmed = trimWhitespace(text);
  return trimmed === columnsStartMarker || trimmed === columnSeparatorMarker || trimmed === columnsEndMarker
    ? trimmed
    : undefined;
}

/** True when the line, trimmed, is one of the three marker lines. */
export function isColumnMarker(line: string): boolean {
  return markerOf(line) !== undefined;
}

/** True when the element's trimmed text is that marker line. */
export function isMarkerElement(element: ScriptElement, marker: string): boolean {
  return markerOf(element.text) === marker;
}

function isAnyMarker(element: ScriptElement): boolean {
  return markerOf(element.text) !== undefined;
}

/** The section opened by the start marker at `start`, or none. */
export function columnRegionAt(elements: ElementSource, start: number): ColumnRegion | undefined {
  let sep = -1;
  let i = start + 1;
  for (; i < elements.length; i++) {
    const marker = markerOf((elements.at(i) as ScriptElement).text);
    if (marker === columnsStartMarker) break;
    if (marker === columnsEndMarker) {
      return sep < 0 ? undefined : { startIndex: start, sepIndex: sep, endIndex: i };
    }
    if (marker === columnSeparatorMarker && sep < 0) sep = i;
  }
  return sep < 0 ? undefined : { startIndex: start, sepIndex: sep, endIndex: i };
}

/** The marker elements of the list. */
export function columnMarkersOf(elements: readonly ScriptElement[]): ColumnMarkers {
  const indexes: number[] = [];
  const markers: ColumnMarker[] = [];
  for (let i = 0; i < elements.length; i++) {
    const text = elements[i].text;
    // Most texts are ruled out here, without a call.
    if (markerOpeners[text.charCodeAt(0)] !== 1) continue;
    const marker = markerOf(text);
    if (marker === undefined) continue;
    indexes.push(i);
    markers.push(marker);
  }
  return { indexes, markers };
}

/**
 * The sections that the marker elements make in a list of `length`
 * elements, in order. A start marker opens a section that reaches to the
 * next start or end marker (or the end of the list) and counts when a
 * separator comes before that; the marker that closes a section never opens
 * one, and the search goes on after it.
 */
export function regionsOfMarkers({ indexes, markers }: ColumnMarkers, length: number): ColumnRegion[] {
  const regions: ColumnRegion[] = [];
  for (let k = 0; k < indexes.length; k++) {
    if (markers[k] !== columnsStartMarker) continue;
    let sep = -1;
    let stop = k + 1;
    for (; stop < indexes.length; stop++) {
      const marker = markers[stop];
      if (marker === columnsStartMarker || marker === columnsEndMarker) break;
      if (sep < 0) sep = indexes[stop];
    }
    if (sep < 0) continue;
    regions.push({ startIndex: indexes[k], sepIndex: sep, endIndex: stop < indexes.length ? indexes[stop] : length });
    k = stop;
  }
  return regions;
}

// The last array that nobody changes (the document cursor's latest answer)
// with a way to its sections that reads no element. One is kept, not a table
// of them: the writing surface asks for the sections of the array it has
// just read, and a table would hold every answered array until a full
// garbage collection.
let knownSections: { readonly elements: readonly ScriptElement[]; readonly sections: () => ColumnRegionSource } | undefined;

/**
 * Lets `columnRegions` answer for `elements` from `sections`, which must
 * answer what it would find there; only for an array that nobody changes.
 * It stands until the next call.
 */
export function knowColumnRegions(elements: readonly ScriptElement[], sections: () => ColumnRegionSource): void {
  knownSections = { elements, sections };
}

/** Every section of the list, in order. */
export function columnRegions(elements: readonly ScriptElement[]): ColumnRegion[] {
  if (knownSections?.elements === elements) return Array.from(knownSections.sections());
  return regionsOfMarkers(columnMarkersOf(elements), elements.length);
}

/** The indexes of marker elements that belong to no section, ascending. */
export function strayMarkerIndexes(elements: readonly ScriptElement[]): number[] {
  const markers = columnMarkersOf(elements);
  return strayAmong(markers, regionsOfMarkers(markers, elements.length));
}

function strayAmong(markers: ColumnMarkers, regions: readonly ColumnRegion[]): number[] {
  const owned = new Set<number>();
  for (const r of regions) owned.add(r.startIndex).add(r.sepIndex).add(r.endIndex);
  return markers.indexes.filter((i) => !owned.has(i));
}

/** The list without its stray markers; the same list when there are none. */
export function dropStrayMarkers(elements: ScriptElement[]): ScriptElement[] {
  const stray = strayMarkerIndexes(elements);
  if (stray.length === 0) return elements;
  const drop = new Set(stray);
  return elements.filter((_, i) => !drop.has(i));
}

/** The elements from `from` up to min(to, length), without the marker elements. */
export function nonMarkerSlice(elements: readonly ScriptElement[], from: number, to: number): ScriptElement[] {
  return elements.slice(from, Math.min(to, elements.length)).filter((e) => !isAnyMarker(e));
}

/** The list without leading and trailing elements whose trimmed text is empty. */
export function trimBlankElements(elements: readonly ScriptElement[]): ScriptElement[] {
  let lo = 0;
  let hi = elements.length;
  while (lo < hi && trimWhitespace(elements[lo].text) === '') lo++;
  while (hi > lo && trimWhitespace(elements[hi - 1].text) === '') hi--;
  return elements.slice(lo, hi);
}

function lastIndexOf(region: ColumnRegion, length: number): number {
  return Math.min(region.endIndex, length - 1);
}

function sidesOf(elements: readonly ScriptElement[], region: ColumnRegion) {
  return {
    left: trimBlankElements(nonMarkerSlice(elements, region.startIndex + 1, region.sepIndex)),
    right: trimBlankElements(nonMarkerSlice(elements, region.sepIndex + 1, region.endIndex)),
  };
}

/**
 * The list without the sections whose two columns are both empty (markers
 * included); the same list when there are none.
 */
export function dropEmptyColumnSections(elements: ScriptElement[]): ScriptElement[] {
  const drop = new Set<number>();
  for (const region of columnRegions(elements)) {
    const { left, right } = sidesOf(elements, region);
    if (left.length > 0 || right.length > 0) continue;
    for (let i = region.startIndex; i <= lastIndexOf(region, elements.length); i++) drop.add(i);
  }
  if (drop.size === 0) return elements;
  return elements.filter((_, i) => !drop.has(i));
}

/**
 * `dropEmptyColumnSections` of `dropStrayMarkers` of the list, reading the
 * markers once where none is stray; the same list when nothing is dropped.
 * `markers` are the list's markers where the caller has noted them.
 */
export function repairColumnSections(elements: ScriptElement[], markers: ColumnMarkers = columnMarkersOf(elements)): ScriptElement[] {
  if (markers.indexes.length === 0) return elements;
  const regions = regionsOfMarkers(markers, elements.length);
  if (strayAmong(markers, regions).length > 0) return dropEmptyColumnSections(dropStrayMarkers(elements));
  const drop: number[] = [];
  for (const region of regions) {
    if (sideHoldsText(elements, region.startIndex + 1, region.sepIndex) || sideHoldsText(elements, region.sepIndex + 1, region.endIndex)) continue;
    for (let i = region.startIndex; i <= lastIndexOf(region, elements.length); i++) drop.push(i);
  }
  if (drop.length === 0) return elements;
  const dropped = new Set(drop);
  return elements.filter((_, i) => !dropped.has(i));
}

/** True when an element from `from` up to min(to, length), other than a marker, holds text once trimmed. */
function sideHoldsText(elements: readonly ScriptElement[], from: number, to: number): boolean {
  const end = Math.min(to, elements.length);
  for (let i = from; i < end; i++) {
    const text = elements[i].text;
    if (markerOf(text) === undefined && trimWhitespace(text) !== '') return true;
  }
  return false;
}

/**
 * A section with only one side holding elements, replaced by that side; none
 * when both sides hold elements.
 */
export function collapseOneSidedSection(
  elements: readonly ScriptElement[],
  region: ColumnRegion,
): CollapsedSection | undefined {
  const { left, right } = sidesOf(elements, region);
  if (left.length > 0 && right.length > 0) return undefined;
  const kept = left.length > 0 ? left : right;
  return {
    elements: [
      ...elements.slice(0, region.startIndex),
      ...kept,
      ...elements.slice(lastIndexOf(region, elements.length) + 1),
    ],
    endIndex: region.startIndex + kept.length,
  };
}

/**
 * A position on a marker moved to the start of the next non-marker element,
 * else to the end of the previous one; any other position unchanged.
 */
export function positionOffMarker(elements: readonly ScriptElement[], position: ElementPosition): ElementPosition {
  const at = position.element;
  if (at < 0 || at >= elements.length || !isAnyMarker(elements[at])) return position;
  for (let i = at + 1; i < elements.length; i++) {
    if (!isAnyMarker(elements[i])) return new ElementPosition(i, 0);
  }
  for (let i = at - 1; i >= 0; i--) {
    if (!isAnyMarker(elements[i])) return new ElementPosition(i, codePointLength(elements[i].text));
  }
  return position;
}

/**
 * An element range widened so that it never cuts a section: unchanged when it
 * lies inside one column of a section, else grown over every section it touches.
 */
export function widenToColumnSections(
  elements: readonly ScriptElement[],
  lo: number,
  hi: number,
): { lo: number; hi: number } {
  const regions = columnRegions(elements);
  const insideOneColumn = regions.some(
    (r) => (r.startIndex < lo && hi < r.sepIndex) || (r.sepIndex < lo && hi < r.endIndex),
  );
  if (insideOneColumn) return { lo, hi };
  for (const r of regions) {
    const last = lastIndexOf(r, elements.length);
    if (r.startIndex <= hi && last >= lo) {
      lo = Math.min(lo, r.startIndex);
      hi = Math.max(hi, last);
    }
  }
  return { lo, hi };
}

/**
 * The column structure of a plain text split at "\n". Unlike the element
 * list, a text section counts only when its end marker is present.
 */
export function columnLinesOf(text: string): ColumnLines {
  const lines = text.split('\n');
  const trimmed = lines.map(trimWhitespace);
  const roles: ColumnLineRole[] = lines.map(() => 'normal');
  const regions: ColumnLineRegion[] = [];
  for (let i = 0; i < lines.length; i++) {
    if (trimmed[i] !== columnsStartMarker) continue;
    let sep = -1;
    let end = -1;
    for (let j = i + 1; j < lines.length; j++) {
      if (trimmed[j] === columnsStartMarker) break;
      if (trimmed[j] === columnsEndMarker) {
        end = j;
        break;
      }
      if (trimmed[j] === columnSeparatorMarker && sep < 0) sep = j;
    }
    if (sep < 0 || end < 0) continue;
    regions.push({ startLine: i, sepLine: sep, endLine: end });
    for (let j = i + 1; j < end; j++) roles[j] = j < sep ? 'left' : 'right';
    roles[i] = roles[sep] = roles[end] = 'marker';
    i = end;
  }
  return { roles, regions };
}

function dropLines(text: string, drop: (line: string, index: number) => boolean): string {
  const lines = text.split('\n');
  const kept = lines.filter((line, i) => !drop(line, i));
  return kept.length === lines.length ? text : kept.join('\n');
}

/** The text without marker lines that belong to no section; the same text when there are none. */
export function dropStrayMarkerLines(text: string): string {
  const { roles } = columnLinesOf(text);
  return dropLines(text, (line, i) => roles[i] !== 'marker' && isColumnMarker(line));
}

/** The text without any marker line; the same text when it holds none. */
export function dropMarkerLines(text: string): string {
  return dropLines(text, isColumnMarker);
}
