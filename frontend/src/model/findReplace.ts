import { codePoints } from './codePoints';
import { isColumnMarker } from './columns';
import { makeElement, type ElementPosition, type ScriptElement } from './elements';

/**
 * Plain-text search over a script's elements, in code points, never across
 * element boundaries. Column-marker elements are structure, not text: search
 * passes over them and replacing never writes or unwrites one, so a search can
 * neither dissolve nor create a dual-dialogue section.
 */

/** One match: the element's index and a code-point range [start, end) of its text. */
export interface FindMatch {
  readonly element: number;
  readonly start: number;
  readonly end: number;
}

/** What Replace All made: the new element list and how many matches it replaced. */
export interface ReplaceAllResult {
  readonly elements: readonly ScriptElement[];
  readonly count: number;
}

/** A query prepared once for many texts: its code points, lower-cased unless case counts. */
interface PreparedQuery {
  readonly points: readonly string[];
  readonly caseSensitive: boolean;
}

function prepare(query: string, caseSensitive: boolean): PreparedQuery {
  const points = codePoints(query);
  return { points: caseSensitive ? points : points.map((p) => p.toLowerCase()), caseSensitive };
}

function rangesIn(text: string, query: PreparedQuery): [number, number][] {
  const n = query.points.length;
  if (n === 0) return [];
  const raw = codePoints(text);
  if (n > raw.length) return [];
  const points = query.caseSensitive ? raw : raw.map((p) => p.toLowerCase());
  const ranges: [number, number][] = [];
  let i = 0;
  while (i + n <= points.length) {
    let k = 0;
    while (k < n && points[i + k] === query.points[k]) k++;
    if (k === n) {
      ranges.push([i, i + n]);
      i += n;
    } else {
      i++;
    }
  }
  return ranges;
}

/**
 * The [start, end) code-point ranges of `query` in `text`, left to right and
 * without overlap. Unless case counts, code points are compared by their
 * lower-case forms, each taken by itself and without locale.
 */
export function matchesInText(text: string, query: string, caseSensitive: boolean): [number, number][] {
  return rangesIn(text, prepare(query, caseSensitive));
}

function matchesOf(elements: readonly ScriptElement[], index: number, query: PreparedQuery): FindMatch[] {
  const element = elements[index];
  if (isColumnMarker(element.text)) return [];
  return rangesIn(element.text, query).map(([start, end]) => ({ element: index, start, end }));
}

/** Every match in the document, by element and then by start; none for an empty query. */
export function findAllMatches(elements: readonly ScriptElement[], query: string, caseSensitive = false): FindMatch[] {
  const prepared = prepare(query, caseSensitive);
  if (prepared.points.length === 0) return [];
  return elements.flatMap((_, index) => matchesOf(elements, index, prepared));
}

/**
 * The first match at or after `from` (a later element, or the same element
 * starting at or after its offset); past the last match, the document's first
 * match; none when the document holds no match.
 */
export function findNextMatch(
  elements: readonly ScriptElement[],
  query: string,
  from: ElementPosition,
  caseSensitive = false,
): FindMatch | undefined {
  const prepared = prepare(query, caseSensitive);
  if (prepared.points.length === 0 || elements.length === 0) return undefined;
  const first = Math.min(Math.max(from.element, 0), elements.length);
  for (let index = first; index < elements.length; index++) {
    const hit = matchesOf(elements, index, prepared).find(
      (match) => match.element > from.element || match.start >= from.offset,
    );
    if (hit) return hit;
  }
  for (let index = 0; index < elements.length; index++) {
    const [hit] = matchesOf(elements, index, prepared);
    if (hit) return hit;
  }
  return undefined;
}

/**
 * Every match replaced by `replacement`, inserted literally; elements keep
 * their kinds and elements without a match are passed on as they are. An
 * element whose new text would be a column marker keeps its text and its
 * matches are not counted. An empty query answers the given list and 0.
 */
export function replaceAllMatches(
  elements: readonly ScriptElement[],
  query: string,
  replacement: string,
  caseSensitive = false,
): ReplaceAllResult {
  const prepared = prepare(query, caseSensitive);
  if (prepared.points.length === 0) return { elements, count: 0 };
  const inserted = codePoints(replacement);
  let count = 0;
  const replaced = elements.map((element) => {
    if (isColumnMarker(element.text)) return element;
    const ranges = rangesIn(element.text, prepared);
    if (ranges.length === 0) return element;
    const points = codePoints(element.text);
    for (let r = ranges.length - 1; r >= 0; r--) {
      const [start, end] = ranges[r];
      points.splice(start, end - start, ...inserted);
    }
    const text = points.join('');
    if (isColumnMarker(text)) return element;
    count += ranges.length;
    return makeElement(element.kind, text);
  });
  return { elements: replaced, count };
}
