/**
 * Layout and pagination of the shared feature-length script (about 150
 * pages), as the writing surface recomputes them after every edit: the
 * element list read from the document cursor, `layoutLines` on the 60-column
 * grid through the editor's wrap cache, `paginate` with 54 rows a page and
 * the column frames, each from the result before it. Figures: a cold layout (empty cache), and the full
 * relayout after one typed character in the middle of the script (warm
 * cache, the edited element wrapped anew), and the same in a speech that runs
 * over a page, whose "(MORE)" and carried cue move as it grows. Target: under
 * 15 ms after an edit.
 *
 *   npx tsx bench/editorLayout.ts
 */
import { columnRegions } from '../frontend/src/model/columns';
import { DocumentCursor } from '../frontend/src/model/documentCursor';
import { ElementPosition, type ScriptElement } from '../frontend/src/model/elements';
import { columnFrames, createWrapCache, relayoutLines, type LineLayout, type WrapCache } from '../frontend/src/editor/layout/gridLayout';
import { editorRowsPerPage, repaginate, type PaginationState } from '../frontend/src/editor/layout/pagination';
import { generateScriptElements } from './generateScript';

const gapRows = 4;
const stride = editorRowsPerPage + gapRows;

function summary(samples: number[]): string {
  const sorted = samples.slice().sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, max ${sorted[sorted.length - 1].toFixed(2)} ms`;
}

/** One pass of what the editor derives from the document revision, from the layout before it when given. */
function relayout(elements: readonly ScriptElement[], cache: WrapCache, state: { last?: LineLayout; pages?: PaginationState } = {}) {
  state.last = relayoutLines(state.last, elements, 60, cache);
  const regions = columnRegions(elements);
  state.pages = repaginate(state.pages, state.last.lines, editorRowsPerPage, gapRows, regions);
  const laid = state.pages.pagination;
  columnFrames(elements, laid.lines, 60, stride, regions);
  return laid;
}

function timed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

const base = generateScriptElements();

function cold(runs: number): number[] {
  return Array.from({ length: runs }, () => timed(() => relayout(base, createWrapCache())));
}

/** Typing at the end of an element: one character, then the whole relayout, each timed together. */
function afterEdits(edits: number, element = base.length >> 1): number[] {
  const cursor = DocumentCursor.fromDocument(base, element, 0);
  cursor.move(new ElementPosition(element, 1000));
  const cache = createWrapCache();
  const state = {};
  relayout(cursor.elements, cache, state);
  return Array.from({ length: edits }, (_, i) =>
    timed(() => {
      cursor.insert(i % 6 === 5 ? ' ' : 'a');
      relayout(cursor.elements, cache, state);
    }),
  );
}

cold(5);
afterEdits(50);
const laid = relayout(base, createWrapCache());
// The dialogue just above the middle "(MORE)": typing in it moves the break inside the speech.
const more = laid.marks.filter((mark) => mark.kind === 'more');
const split = more[more.length >> 1];
const carried = laid.lines.filter((line) => line.row < split.row).at(-1)!.element;
console.log(`script: ${base.length} elements, ${laid.lines.length} laid-out lines, ${laid.pageCount} pages`);
console.log(`full layout + pagination + frames, empty wrap cache:   ${summary(cold(30))}`);
console.log(`one typed character + relayout from the last layout:   ${summary(afterEdits(300))}  (target < 15 ms)`);
console.log(`the same in a speech carried over a page (${more.length} are): ${summary(afterEdits(300, carried))}  (target < 15 ms)`);
