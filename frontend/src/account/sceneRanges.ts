/**
 * Scene ranges of an account script and the part of the text an editor is given: the script
 * divides into `SceneBoundary` ranges of whole lines (split at "\n"), the editor shows one
 * range or the whole text, and its change report replaces exactly that range. Pure functions.
 *
 * Exported API: `sceneBoundariesOf(text)`, `normaliseHeading(text)`, `sceneLineRange(text,
 * boundaries, selection)`, `lineCount(text)`, `linesOf(text, range)`, `putBackRange(text, range,
 * reported)` → {text, range}.
 */
import type { SceneBoundary } from '../editor/editorTypes';
import { classifyLineList } from '../model/classifyLines';
import { sceneNumberOf, stripSceneNumbers, writtenSceneNumber } from '../model/sceneNumbers';

export type { SceneBoundary };

/** A range of lines, `end` exclusive. */
export interface LineRange {
  readonly start: number;
  readonly end: number;
}

/** Lines of a text split at "\n"; none for the empty text. */
function splitLines(text: string): string[] {
  return text === '' ? [] : text.split('\n');
}

/** The number of lines (0 for the empty text; a final "\n" makes an empty last line). */
export function lineCount(text: string): number {
  return text === '' ? 0 : splitLines(text).length;
}

/** Runs of white space as one space, trimmed, upper case: the form headings are compared in. */
export function normaliseHeading(text: string): string {
  return text.replace(/\s+/g, ' ').trim().toUpperCase();
}

/**
 * The scene ranges of a text: lines before the first heading, if any, then one range a heading,
 * numbered by the number written in its "#…#" mark, else by its place.
 */
export function sceneBoundariesOf(text: string): SceneBoundary[] {
  if (text === '') return [];
  const lines = splitLines(text);
  const classified = classifyLineList(lines, { sceneRanges: true });
  const ranges: SceneBoundary[] = [];
  let headings = 0;
  let open: { start: number; heading: string } | undefined = { start: 0, heading: '' };
  const close = (end: number) => {
    if (!open) return;
    const blank = open.heading.trim() === '';
    ranges.push({
      index: ranges.length,
      heading: blank ? '' : stripSceneNumbers(open.heading),
      sceneNumber: blank ? '' : (writtenSceneNumber(open.heading) ?? sceneNumberOf(headings - 1)),
      startLine: open.start,
      endLine: end,
    });
  };
  classified.forEach((line, at) => {
    if (line.type !== 'scene-heading') return;
    if (headings > 0 || at > 0) close(at);
    headings += 1;
    open = { start: at, heading: lines[at].trim() };
  });
  close(lines.length);
  return ranges;
}

/** The lines an editor shows for a selection: from the lowest to the highest selected range, else all. */
export function sceneLineRange(text: string, boundaries: readonly SceneBoundary[], selection: readonly number[]): LineRange {
  const all = { start: 0, end: lineCount(text) };
  if (selection.length === 0) return all;
  const first = boundaries[Math.min(...selection)];
  const last = boundaries[Math.max(...selection)];
  return first && last ? { start: first.startLine, end: last.endLine } : all;
}

/** The lines of the range joined with "\n". */
export function linesOf(text: string, range: LineRange): string {
  return splitLines(text).slice(range.start, range.end).join('\n');
}

/**
 * Puts an editor's reported text back in place of its range. A range that ends before the
 * script's last line keeps as many blank lines at its end as it had (at least one), so the
 * next scene still starts after a blank line; the answer carries the range the text now fills.
 */
export function putBackRange(text: string, range: LineRange, reported: string): { text: string; range: LineRange } {
  const lines = splitLines(text);
  let adjusted = reported;
  if (range.end < lines.length) {
    let blanks = 0;
    for (let at = range.end - 1; at >= range.start && lines[at].trim() === ''; at--) blanks++;
    adjusted = adjusted.replace(/\n+$/, '') + '\n'.repeat(Math.max(1, blanks));
  }
  const replaced = splitLines(adjusted);
  const whole = range.start === 0 && range.end === lines.length;
  const next = whole ? adjusted : [...lines.slice(0, range.start), ...replaced, ...lines.slice(range.end)].join('\n');
  return { text: next, range: { start: range.start, end: range.start + replaced.length } };
}
