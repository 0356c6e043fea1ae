import {
  collapseOneSidedSection,
  columnMarkersOf,
  columnRegions,
  columnSeparatorMarker,
  columnsEndMarker,
  columnsStartMarker,
  isColumnMarker,
  markerOf,
  regionsOfMarkers,
  type ColumnMarker,
  type ColumnRegion,
  type ColumnRegionSource,
} from './columns';
import { frozenElement, type ElementList } from './elementList';
import type { ScriptElement } from './elements';
import { firstSectionFrom, sectionListOf, sectionsAfterSplice, type SectionList } from './sectionList';

/**
 * The cursor's view of dual-dialogue column sections: where an element
 * stands in one, and what leaving one below does to the element list. The
 * cursor's members in documentCursor.ts apply these to its document.
 */

/** The column of a section that an element lies in. */
export type ColumnSide = 'left' | 'right';

/** Where an element stands in a section: its column, or no side on one of the three markers. */
export interface ColumnLocation {
  readonly side: ColumnSide | undefined;
  readonly region: ColumnRegion;
}

/** The five elements of a new section: the markers as actions around two empty cues. */
export function newColumnSection(): ScriptElement[] {
  return [
    frozenElement('action', columnsStartMarker),
    frozenElement('character', ''),
    frozenElement('action', columnSeparatorMarker),
    frozenElement('character', ''),
    frozenElement('action', columnsEndMarker),
  ];
}

/** The location of the element at `index` in the first of the sections that holds it; none outside every one. */
export function locationAmong(regions: ColumnRegionSource, index: number): ColumnLocation | undefined {
  // Sections do not overlap (the marker that closes one opens none): only the last that starts
  // at or before the element can hold it.
  const s = firstSectionFrom(regions, index + 1) - 1;
  if (s < 0) return undefined;
  const region = regions.at(s)!;
  if (region.startIndex < index && index < region.sepIndex) return { side: 'left', region };
  if (region.sepIndex < index && index < region.endIndex) return { side: 'right', region };
  if (index === region.startIndex || index === region.sepIndex || index === region.endIndex) return { side: undefined, region };
  return undefined;
}

/** The location of the element at `index` in the first section that holds it; none outside every section. */
export function columnLocationIn(elements: readonly ScriptElement[], index: number): ColumnLocation | undefined {
  return locationAmong(columnRegions(elements), index);
}

// A list never changes, so its sections are found once; the undo history's
// snapshots share them with the cursor they were taken from.
const sectionsOfList = new WeakMap<ElementList, SectionList>();

/** A small edit that made a list, read when the list's sections are first asked for. */
interface ListEdit {
  readonly from: ElementList;
  readonly start: number;
  readonly count: number;
  readonly items: readonly ScriptElement[];
}

// Only an edit of a list whose sections are known is kept, so that the
// sections follow in one step: a paste, which makes list after list without
// asking, is read afresh.
const editOfList = new WeakMap<ElementList, ListEdit>();

function listSections(list: ElementList, listElements: () => readonly ScriptElement[]): SectionList {
  let found = sectionsOfList.get(list);
  if (!found) {
    const edit = editOfList.get(list);
    found = (edit && sectionsAfterEdit(edit)) ?? sectionListOf(regionsOfMarkers(columnMarkersOf(listElements()), list.length));
    sectionsOfList.set(list, found);
    editOfList.delete(list);
  }
  return found;
}

/** The sections after the edit, moved with the elements behind it; none when the edit took away or brought a marker. */
function sectionsAfterEdit({ from, start, count, items }: ListEdit): SectionList | undefined {
  const found = sectionsOfList.get(from);
  if (!found) return undefined;
  for (let i = start; i < start + count; i++) if (markerOf(from.get(i).text) !== undefined) return undefined;
  if (items.some((item) => markerOf(item.text) !== undefined)) return undefined;
  return sectionsAfterSplice(found, start, count, items.length);
}

/**
 * Lets `to`, the list `from` with its element at `index` replaced by
 * `element`, take over the sections of `from` when that element
 * is the same marker, or no marker, as the one it replaced.
 */
export function carryListSections(from: ElementList, to: ElementList, index: number, element: ScriptElement): void {
  const found = sectionsOfList.get(from);
  if (found && !sectionsOfList.has(to) && markerOf(from.get(index).text) === markerOf(element.text)) sectionsOfList.set(to, found);
}

/**
 * Notes that `to` is the list `from` with `count` elements from `start`
 * replaced by `items`, so that the sections of `to` can follow from those
 * of `from` (moved with the elements behind the edit) when neither the
 * elements replaced nor `items` hold a marker.
 */
export function spliceListSections(
  from: ElementList,
  to: ElementList,
  start: number,
  count: number,
  items: readonly ScriptElement[],
): void {
  if (sectionsOfList.has(from) && !sectionsOfList.has(to)) editOfList.set(to, { from, start, count, items });
}

/**
 * The sections of the list with its element at `index` read as `element`
 * (the focused element, which the list's slot may not hold yet): what
 * `columnRegions` answers for that array of elements. `listElements`
 * answers the list's elements as an array, should they have to be read.
 */
export function columnRegionsOfList(
  list: ElementList,
  index: number,
  element: ScriptElement,
  listElements: () => readonly ScriptElement[] = () => list.toArray(),
): ColumnRegionSource {
  const regions = listSections(list, listElements);
  let pending = markerOf(element.text);
  if (pending === markerOf(list.get(index).text)) return regions;
  // The element became, or stopped being, a marker: the list's markers are read with its slot read anew.
  const markers = columnMarkersOf(listElements());
  const indexes: number[] = [];
  const kinds: ColumnMarker[] = [];
  const add = (at: number, kind: ColumnMarker) => {
    indexes.push(at);
    kinds.push(kind);
  };
  markers.indexes.forEach((at, k) => {
    if (pending !== undefined && at > index) {
      add(index, pending);
      pending = undefined;
    }
    if (at !== index) add(at, markers.markers[k]);
  });
  if (pending !== undefined) add(index, pending);
  return regionsOfMarkers({ indexes, markers: kinds }, list.length);
}

/** Every section of the list, in order: what `columnRegions` finds among its elements. */
export function regionsOfList(list: ElementList): SectionList {
  return listSections(list, () => list.toArray());
}

/**
 * True when every element inside the section is a marker or has exactly
 * empty text. A section without an end marker reaches to the end of the
 * list, and its last element is examined too, so that Backspace never
 * removes text with it.
 */
export function isEmptyColumnSection(elements: readonly ScriptElement[], region: ColumnRegion): boolean {
  const end = Math.min(region.endIndex, elements.length);
  for (let i = region.startIndex + 1; i < end; i++) {
    const text = elements[i].text;
    if (text !== '' && !isColumnMarker(text)) return false;
  }
  return true;
}

/**
 * What leaving a section below does: replace `count` elements from `from`
 * with `kept` (nothing to replace when the section stays), and put the caret
 * at `target` in the changed list.
 */
export interface SectionExit {
  readonly from: number;
  readonly count: number;
  readonly kept: readonly ScriptElement[];
  readonly target: number;
}

/**
 * A section whose two columns both hold elements stays and the caret goes
 * below its end marker; a section with at most one such column dissolves
 * into that column's elements, trimmed of blank elements at both ends.
 */
export function sectionExit(elements: readonly ScriptElement[], region: ColumnRegion): SectionExit {
  const collapsed = collapseOneSidedSection(elements, region);
  if (!collapsed) return { from: 0, count: 0, kept: [], target: region.endIndex + 1 };
  const last = Math.min(region.endIndex, elements.length - 1);
  return {
    from: region.startIndex,
    count: last - region.startIndex + 1,
    kept: collapsed.elements.slice(region.startIndex, collapsed.endIndex),
    target: collapsed.endIndex,
  };
}
