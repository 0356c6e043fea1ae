import type { ColumnRegion, ColumnRegionSource } from './columns';
import { ShiftedList, type ShiftRule } from './shiftedList';
import { firstPassingIndex } from './sortedNumbers';

/**
 * The column sections of a document as a persistent list (shiftedList.ts)
 * that Enter or a paste that brings no marker changes at the cost of the
 * section it lands in: the sections after it move by a shift of the chunks
 * that hold them instead of being made again.
 */

/** The sections of a list, in element order, each moving with the elements. */
export type SectionList = ShiftedList<ColumnRegion>;

/** The section moved on by `shift` elements. */
export function movedRegion({ startIndex, sepIndex, endIndex }: ColumnRegion, shift: number): ColumnRegion {
  return { startIndex: startIndex + shift, sepIndex: sepIndex + shift, endIndex: endIndex + shift };
}

const byElements: ShiftRule<ColumnRegion> = { size: 1, move: (region, [shift]) => movedRegion(region, shift) };

/** A list of the sections (in element order); `chunkSections` of them to a chunk when given. */
export function sectionListOf(regions: readonly ColumnRegion[], chunkSections?: number): SectionList {
  return ShiftedList.from(regions, byElements, chunkSections);
}

/** The index of the first of the sections (in element order) that starts at or after the element; their count when none does. */
export function firstSectionFrom(regions: ColumnRegionSource, element: number): number {
  if (regions instanceof ShiftedList) return regions.firstPassing((region) => region.startIndex >= element);
  return firstPassingIndex(regions.length, (s) => regions.at(s)!.startIndex >= element);
}

/**
 * The sections after the elements [start, start + count) were replaced by `added` elements,
 * none of the replaced or the added ones a marker: every index from start + count on moves by
 * the difference, the separator and end of a section that holds the edit with them.
 */
export function sectionsAfterSplice(sections: SectionList, start: number, count: number, added: number): SectionList {
  const end = start + count;
  const shift = added - count;
  if (shift === 0) return sections;
  const after = firstSectionFrom(sections, end);
  const holder = sections.at(after - 1);
  if (holder && holder.endIndex >= end) {
    const moved = (at: number) => (at >= end ? at + shift : at);
    return sections.replace(after - 1, after, [{ startIndex: holder.startIndex, sepIndex: moved(holder.sepIndex), endIndex: moved(holder.endIndex) }], [shift]);
  }
  return sections.replace(after, after, [], [shift]);
}
