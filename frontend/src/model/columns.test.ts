import { describe, expect, it } from 'vitest';
import {
  collapseOneSidedSection,
  columnLinesOf,
  columnRegionAt,
  columnRegions,
  columnSeparatorMarker,
  columnsEndMarker,
  columnsStartMarker,
  dropEmptyColumnSections,
  dropMarkerLines,
  dropStrayMarkerLines,
  dropStrayMarkers,
  isColumnMarker,
  positionOffMarker,
  strayMarkerIndexes,
  widenToColumnSections,
} from './columns';
import { ElementPosition, makeElement, type ScriptElement } from './elements';

/** Builds a list from tokens: S, C, E are the three markers, anything else a dialogue line ('' an empty action). */
function list(...tokens: string[]): ScriptElement[] {
  return tokens.map((t) => {
    if (t === 'S') return makeElement('action', columnsStartMarker);
    if (t === 'C') return makeElement('action', columnSeparatorMarker);
    if (t === 'E') return makeElement('action', columnsEndMarker);
    return makeElement(t === '' ? 'action' : 'dialogue', t);
  });
}

const texts = (elements: ScriptElement[]) => elements.map((e) => e.text);

describe('finding column sections', () => {
  it.each([
    ['complete', ['S', 'a', 'C', 'b', 'E'], [{ startIndex: 0, sepIndex: 2, endIndex: 4 }], []],
    ['no end marker', ['S', 'a', 'C', 'b'], [{ startIndex: 0, sepIndex: 2, endIndex: 4 }], []],
    [
      'stopped by a later start marker, which opens nothing itself',
      ['S', 'a', 'C', 'b', 'S', 'c', 'C', 'd', 'E'],
      [{ startIndex: 0, sepIndex: 2, endIndex: 4 }],
      [6, 8],
    ],
    ['end before separator', ['S', 'E', 'C'], [], [0, 1, 2]],
    ['second separator is stray', ['S', 'C', 'a', 'C', 'b', 'E'], [{ startIndex: 0, sepIndex: 1, endIndex: 5 }], [3]],
    ['two sections', ['x', 'S', 'a', 'C', 'E', 'S', 'C', 'b', 'E'], [
      { startIndex: 1, sepIndex: 3, endIndex: 4 },
      { startIndex: 5, sepIndex: 6, endIndex: 8 },
    ], []],
  ])('%s', (_, tokens, regions, stray) => {
    const elements = list(...tokens);
    expect(columnRegions(elements)).toEqual(regions);
    expect(strayMarkerIndexes(elements)).toEqual(stray);
  });

  it('columnRegionAt answers none without a separator', () => {
    expect(columnRegionAt(list('S', 'a', 'E'), 0)).toBeUndefined();
  });

  it('recognises a marker by its trimmed text exactly, whatever its kind', () => {
    expect(isColumnMarker(` \t${columnsStartMarker}\t `)).toBe(true);
    expect(isColumnMarker('/* columns */')).toBe(false);
    expect(isColumnMarker(`\u0085${columnsStartMarker}`)).toBe(false);
    const elements = [makeElement('character', ` ${columnsStartMarker}`), makeElement('transition', columnSeparatorMarker)];
    expect(columnRegions(elements)).toEqual([{ startIndex: 0, sepIndex: 1, endIndex: 2 }]);
  });
});

describe('repairing an element list', () => {
  it('drops stray markers and keeps the list itself when there are none', () => {
    const clean = list('S', 'a', 'C', 'b', 'E');
    expect(dropStrayMarkers(clean)).toBe(clean);
    expect(texts(dropStrayMarkers(list('E', 'a', 'S', 'C', 'x', 'C', 'b', 'E')))).toEqual(
      texts(list('a', 'S', 'C', 'x', 'b', 'E')),
    );
  });

  it.each([
    ['both columns empty', ['x', 'S', 'C', 'E', 'y'], ['x', 'y']],
    ['whitespace-only edge element', ['S', 'C', '', 'E'], []],
    ['one side holds text', ['S', 'a', 'C', 'E'], ['S', 'a', 'C', 'E']],
  ])('dropEmptyColumnSections: %s', (_, tokens, expected) => {
    expect(texts(dropEmptyColumnSections(list(...tokens)))).toEqual(texts(list(...expected)));
  });

  it('dropEmptyColumnSections keeps the list itself when nothing is dropped', () => {
    const elements = list('S', 'a', 'C', 'b', 'E');
    expect(dropEmptyColumnSections(elements)).toBe(elements);
  });

  it('collapses a one-sided section into its kept side', () => {
    const elements = list('x', 'S', 'a', 'C', 'E', 'y');
    const collapsed = collapseOneSidedSection(elements, columnRegions(elements)[0]);
    expect(collapsed && texts(collapsed.elements)).toEqual(['x', 'a', 'y']);
    expect(collapsed?.endIndex).toBe(2);

    const right = list('S', 'C', '', 'b', 'E');
    expect(texts(collapseOneSidedSection(right, columnRegions(right)[0])!.elements)).toEqual(['b']);

    const empty = list('x', 'S', 'C', 'E');
    const gone = collapseOneSidedSection(empty, columnRegions(empty)[0]);
    expect(gone && texts(gone.elements)).toEqual(['x']);
    expect(gone?.endIndex).toBe(1);

    const both = list('S', 'a', 'C', 'b', 'E');
    expect(collapseOneSidedSection(both, columnRegions(both)[0])).toBeUndefined();
  });

  it('collapses an unterminated section up to the end of the list', () => {
    const elements = list('S', 'a', 'C');
    expect(texts(collapseOneSidedSection(elements, columnRegions(elements)[0])!.elements)).toEqual(['a']);
  });
});

describe('positions and ranges around sections', () => {
  const elements = list('a', 'S', 'left', 'C', 'right', 'E', 'b');

  it.each([
    ['not a marker', 2, 1, 2, 1],
    ['start marker moves forward', 1, 0, 2, 0],
    ['end marker moves forward', 5, 0, 6, 0],
    ['outside the list', 9, 0, 9, 0],
  ])('positionOffMarker: %s', (_, element, offset, toElement, toOffset) => {
    expect(positionOffMarker(elements, new ElementPosition(element, offset))).toEqual(
      new ElementPosition(toElement, toOffset),
    );
  });

  it('positionOffMarker falls back to the end of an earlier element, else stays', () => {
    const tail = list('xy\u{1F3AC}', 'S', 'C', 'E');
    expect(positionOffMarker(tail, new ElementPosition(3, 0))).toEqual(new ElementPosition(0, 3));
    const onlyMarkers = list('S', 'C', 'E');
    const at = new ElementPosition(1, 0);
    expect(positionOffMarker(onlyMarkers, at)).toBe(at);
  });

  it.each([
    ['inside the left column', 2, 2, 2, 2],
    ['inside the right column', 4, 4, 4, 4],
    ['across the separator', 2, 4, 1, 5],
    ['from before into the section', 0, 2, 0, 5],
    ['outside any section', 6, 6, 6, 6],
  ])('widenToColumnSections: %s', (_, lo, hi, wlo, whi) => {
    expect(widenToColumnSections(elements, lo, hi)).toEqual({ lo: wlo, hi: whi });
  });

  it('widens over an unterminated section to the last element', () => {
    expect(widenToColumnSections(list('S', 'a', 'C', 'b'), 0, 0)).toEqual({ lo: 0, hi: 3 });
  });
});

describe('column sections in plain text', () => {
  const S = columnsStartMarker;
  const C = columnSeparatorMarker;
  const E = columnsEndMarker;

  it('gives roles to a complete section', () => {
    const text = ['x', S, 'a', C, 'b', C, E, 'y'].join('\n');
    expect(columnLinesOf(text)).toEqual({
      roles: ['normal', 'marker', 'left', 'marker', 'right', 'right', 'marker', 'normal'],
      regions: [{ startLine: 1, sepLine: 3, endLine: 6 }],
    });
    expect(dropStrayMarkerLines(text)).toBe(['x', S, 'a', C, 'b', E, 'y'].join('\n'));
  });

  it('records no section without an end marker, and stray lines are then dropped', () => {
    const text = [S, 'a', C, 'b'].join('\n');
    expect(columnLinesOf(text)).toEqual({ roles: ['normal', 'normal', 'normal', 'normal'], regions: [] });
    expect(dropStrayMarkerLines(text)).toBe('a\nb');
  });

  it('a second start marker abandons the look-ahead', () => {
    const text = [S, 'a', S, 'b', C, 'c', E].join('\n');
    expect(columnLinesOf(text).regions).toEqual([{ startLine: 2, sepLine: 4, endLine: 6 }]);
    expect(dropStrayMarkerLines(text)).toBe(['a', S, 'b', C, 'c', E].join('\n'));
  });

  it('drops every marker line, returning the same text when there is none', () => {
    const plain = 'a\nb';
    expect(dropMarkerLines(plain)).toBe(plain);
    expect(dropStrayMarkerLines(plain)).toBe(plain);
    expect(dropMarkerLines([S, 'a', ` ${C}`, 'b', E].join('\n'))).toBe('a\nb');
  });
});
