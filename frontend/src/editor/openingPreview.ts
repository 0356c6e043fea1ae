import { columnRegions, columnsEndMarker, columnsStartMarker } from '../model/columns';
import type { ScriptElement } from '../model/elements';
import { sceneNumbersByElement } from '../model/sceneList';
import { elementsFromBody } from '../model/scriptText';
import { scriptBody } from '../model/titlePage';
import { trimWhitespace } from '../model/whitespace';
import { columnFrames, layoutLines, type ColumnFrame, type LayoutLine } from './layout/gridLayout';
import { editorRowsPerPage, paginate, type PageMark } from './layout/pagination';

/**
 * The first sheet of a long script, drawn before the whole script has been
 * read: the body's first lines are laid out and paginated on their own, and
 * only the first page, which the rest of the script cannot change, is kept.
 */

/** Source lines read for the first sheet: a page and a half of typical script. */
export const previewSourceLines = 150;

/** Past the budget, a cut still waits this many lines for a blank line or a section's end. */
const cutSearchLines = 400;

/** What the first sheet shows: its lines on the surface, its frames and scene numbers. */
export interface OpeningPreview {
  readonly lines: LayoutLine[];
  /** The sheets drawn: the first; the whole editor draws the rest. */
  readonly pageCount: 1;
  readonly frames: ColumnFrame[];
  readonly sceneNumbers: Map<number, string>;
  /** "(MORE)" at the sheet's foot when a speech runs on to the second page. */
  readonly marks: readonly PageMark[];
}

/**
 * The body's first `budget` lines or a few more, cut just before a blank
 * line outside every column section, so that each element and section of
 * the prefix reads as it does in the whole body; none when the body is not
 * longer than that, or when no such cut is found soon after the budget.
 */
export function bodyPrefix(body: string, budget: number = previewSourceLines): string | undefined {
  let offset = 0;
  let line = 0;
  let sectionOpen = false;
  while (offset <= body.length) {
    let end = body.indexOf('\n', offset);
    if (end < 0) return undefined;
    const text = body.slice(offset, end);
    if (line >= budget && !sectionOpen && text === '') return body.slice(0, offset);
    if (line >= budget + cutSearchLines) return undefined;
    const trimmed = text.includes('/') ? trimWhitespace(text) : '';
    if (trimmed === columnsStartMarker) sectionOpen = true;
    else if (trimmed === columnsEndMarker) sectionOpen = false;
    offset = end + 1;
    line++;
  }
  return undefined;
}

/**
 * The first sheet of the stored script text, laid out as the whole script
 * lays it out with these page gaps and scene numbering; none when the
 * script is short enough to be laid out whole at once, or when the prefix
 * does not reach past the first page.
 */
export function openingPreview(content: string, gapRows: number, sceneStart = 0): OpeningPreview | undefined {
  const prefix = bodyPrefix(scriptBody(content));
  if (prefix === undefined) return undefined;
  const elements: ScriptElement[] = elementsFromBody(prefix);
  const regions = columnRegions(elements);
  const pagination = paginate(layoutLines(elements), editorRowsPerPage, gapRows, regions);
  // The last page may go on past the cut; every page before it was settled by lines of the prefix.
  if (pagination.pageCount < 2) return undefined;
  const stride = editorRowsPerPage + gapRows;
  const lines = pagination.lines.filter((line) => line.row < stride);
  const frames = columnFrames(elements, lines, undefined, stride, regions).filter((frame) => frame.row < stride);
  const marks = pagination.marks.filter((mark) => mark.row < stride);
  return { lines, pageCount: 1, frames, sceneNumbers: sceneNumbersByElement(elements, sceneStart), marks };
}
