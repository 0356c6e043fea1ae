import { classifyLines } from './classifyLines';
import { isColumnMarker } from './columns';
import type { ScriptElement } from './elements';
import { matchSceneHeadingShape } from './recognisers';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { sceneNumberMarkOf, withoutSceneNumberMark } from './sceneNumbers';
import { isWhitespace, trimWhitespace, trimWhitespaceEnd, trimWhitespaceStart } from './whitespace';

/**
 * Completion of character names, scene-heading locations and times of day
 * from what the script already holds.
 */

/** The names and heading locations of a script, each list ranked. */
export interface CompletionPool {
  /** Cue names, upper-case. */
  readonly characters: readonly string[];
  /** Heading texts after the setting (location and time of day) without a "#…#" scene number, upper-case. */
  readonly locations: readonly string[];
}

/**
 * The name of a cue: trimmed, without a final dual-dialogue "^" and without
 * everything from the first "(" on. Its case stays as written.
 */
export function cueName(text: string): string {
  let name = trimWhitespace(text);
  if (name.endsWith(rules.fountain.dualCue)) name = trimWhitespace(name.slice(0, -1));
  const paren = name.indexOf('(');
  return paren >= 0 ? trimWhitespace(name.slice(0, paren)) : name;
}

/**
 * The part of a heading before its rest, as written: a printed number, the
 * setting and what separates it from the location. Empty for a text without
 * the shape of a heading.
 */
export function headingPrefixOf(text: string): string {
  const trimmed = trimWhitespace(text);
  const match = matchSceneHeadingShape(trimmed);
  return match ? trimmed.slice(0, trimmed.length - match.rest.length) : '';
}

/** The heading after its prefix, trimmed; the whole trimmed text without a heading shape. */
export function headingRestOf(text: string): string {
  const trimmed = trimWhitespace(text);
  return trimWhitespace(trimmed.slice(headingPrefixOf(trimmed).length));
}

const longDashes: ReadonlySet<string> = new Set(rules.separators.longDashes);

/**
 * Where the time of day of a heading begins in `text`, or -1: just past the
 * last long dash, or the last hyphen followed by a space, in the heading's
 * rest (the whole text without a heading shape), and past the whitespace
 * after it.
 */
export function timeOfDayStart(text: string): number {
  const match = matchSceneHeadingShape(text);
  const floor = match ? trimWhitespaceEnd(text).length - match.rest.length : 0;
  let start = -1;
  for (let i = text.length - 1; i >= floor; i--) {
    if (longDashes.has(text[i])) {
      start = i + 1;
      break;
    }
    if (text[i] === rules.separators.hyphen && text[i + 1] === ' ') {
      start = i + 2;
      break;
    }
  }
  if (start < 0) return -1;
  while (start < text.length && isWhitespace(text[start])) start++;
  return start;
}

/** The time of day typed so far, upper-case; none when the heading has no time separator. */
export function typedTimeOfDay(text: string): string | undefined {
  const start = timeOfDayStart(text);
  return start < 0 ? undefined : trimWhitespace(text.slice(start)).toUpperCase();
}

interface Tally {
  count: number;
  lastLine: number;
}

function count(tallies: Map<string, Tally>, key: string, lineNumber: number) {
  if (key === '') return;
  const tally = tallies.get(key);
  if (tally) {
    tally.count++;
    tally.lastLine = Math.max(tally.lastLine, lineNumber);
  } else {
    tallies.set(key, { count: 1, lastLine: lineNumber });
  }
}

/** Most used first, then most recently used, then in code-unit order. */
function ranked(tallies: Map<string, Tally>): string[] {
  return [...tallies]
    .sort(([ka, a], [kb, b]) => b.count - a.count || b.lastLine - a.lastLine || (ka < kb ? -1 : ka > kb ? 1 : 0))
    .map(([key]) => key);
}

/** What a heading adds to the locations: its rest, upper-case, without its scene-number mark. */
const locationOf = (heading: string) => headingRestOf(withoutSceneNumberMark(heading)).toUpperCase();

/** The completion pool of a script body: its cue names and heading locations, ranked. */
export function buildCompletionPool(body: string): CompletionPool {
  const characters = new Map<string, Tally>();
  const locations = new Map<string, Tally>();
  for (const line of classifyLines(body)) {
    if (line.type === 'character') count(characters, cueName(line.text).toUpperCase(), line.lineNumber);
    else if (line.type === 'scene-heading') count(locations, locationOf(line.text), line.lineNumber);
  }
  return { characters: ranked(characters), locations: ranked(locations) };
}

/**
 * `buildCompletionPool` of the body these elements are written as, read from
 * the elements themselves: each cue's name and each heading's location, by
 * element order. The column markers count as neither.
 */
export function completionPoolOfElements(elements: readonly ScriptElement[]): CompletionPool {
  const characters = new Map<string, Tally>();
  const locations = new Map<string, Tally>();
  elements.forEach((element, index) => {
    if (element.kind !== 'character' && element.kind !== 'scene-heading') return;
    if (isColumnMarker(element.text)) return;
    if (element.kind === 'character') count(characters, cueName(element.text).toUpperCase(), index);
    else count(locations, locationOf(element.text), index);
  });
  return { characters: ranked(characters), locations: ranked(locations) };
}

/**
 * Up to `limit` suggestions for the focused element, in pool order: for a
 * cue the names, for a heading the times of day after a time separator and
 * otherwise the locations, that begin with what is typed and are not equal
 * to it. Other kinds get none.
 */
export function completionSuggestions(kind: string, text: string, pool: CompletionPool, limit = 6): string[] {
  let candidates: readonly string[];
  let typed: string;
  if (kind === 'character') {
    candidates = pool.characters;
    typed = trimWhitespace(text).toUpperCase();
  } else if (kind === 'scene-heading') {
    const heading = withoutSceneNumberMark(text);
    const time = typedTimeOfDay(heading);
    candidates = time === undefined ? pool.locations : rules.suggestions.times;
    typed = time ?? headingRestOf(heading).toUpperCase();
  } else {
    return [];
  }
  const kept: string[] = [];
  for (const candidate of candidates) {
    if (kept.length >= limit) break;
    const upper = candidate.toUpperCase();
    if (upper.startsWith(typed) && upper !== typed) kept.push(candidate);
  }
  return kept;
}

/**
 * What stays of a heading when a location is completed into it: its prefix, and when nothing
 * of the location is typed yet, the white space typed after the prefix ("EXT. " keeps its
 * space), or one space when none was typed, so the location never runs into the setting.
 */
function headingBeforeLocation(text: string): string {
  const prefix = headingPrefixOf(text);
  if (!prefix || headingRestOf(text) !== '') return prefix;
  const typedAfter = trimWhitespaceStart(text).slice(prefix.length);
  return prefix + (typedAfter || ' ');
}

/**
 * The focused element's text with a suggestion applied: in a heading the
 * time typed so far, or else the rest, replaced by the suggestion in
 * capitals, its "#…#" scene number kept after it; a cue becomes the
 * suggestion in capitals; other kinds the suggestion unchanged.
 */
export function applyCompletion(kind: string, text: string, suggestion: string): string {
  if (kind === 'scene-heading') {
    const mark = sceneNumberMarkOf(text);
    const heading = mark ? text.slice(0, mark.start) : text;
    const kept = mark ? text.slice(mark.start) : '';
    const start = timeOfDayStart(heading);
    if (start >= 0) return heading.slice(0, start) + suggestion.toUpperCase() + kept;
    return headingBeforeLocation(heading) + suggestion.toUpperCase() + kept;
  }
  if (kind === 'character') return suggestion.toUpperCase();
  return suggestion;
}
