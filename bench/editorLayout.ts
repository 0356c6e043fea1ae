/**
 * Layout and pagination of the shared feature-length script (about 150
 * pages), as the writing surface recomputes them after every edit: the
 * document cursor's persistent element list, `relayoutLines` on the
 * 60-column grid through the editor's wrap cache, `repaginate` with 54 rows a
 * page and the column frames, each from the result before it and with the
 * options the editor gives (the previous results are given up, so an edit
 * rewrites them in place). Figures:
 * - a cold layout (empty cache);
 * - one typed character mid-script and the whole relayout after it (warm
 *   cache, the edited element wrapped anew), in an action, in a speech that
 *   runs over a page (whose "(MORE)" and carried cue move as it grows) and
 *   in a dual-dialogue section (target under 15 ms after an edit);
 * - the same keystroke on the script repeated to 1×, 2×, 4× and 8× its
 *   length, with the growth exponent of the median (0: the cost of a key
 *   does not depend on the script's length; 1: it grows with it). Target:
 *   at most 0.3 ms at 8×. Beside it, the action keystroke with the rest of
 *   what the surface follows from one list to the next: the elements'
 *   names, the scene numbers and the markup of the elements drawn; and the
 *   keys that move every line after them (a word that starts a new row,
 *   Enter), which move the later lines by a shift
 *   and cost what they re-break: the pages whose breaks move (the first of
 *   them, printed beside their median, re-breaks the most).
 *
 *   npx tsx --expose-gc bench/editorLayout.ts   (without the flag the scale series runs without a collection between sizes)
 */
import { columnRegions } from '../frontend/src/model/columns';
import { regionsOfList } from '../frontend/src/model/columnSections';
import { DocumentCursor } from '../frontend/src/model/documentCursor';
import { ElementList, type ElementSource } from '../frontend/src/model/elementList';
import { ElementPosition, type ScriptElement } from '../frontend/src/model/elements';
import { renumberScenes, type SceneNumbering } from '../frontend/src/model/sceneList';
import { followElementIds, type ElementIds } from '../frontend/src/editor/elementIds';
import { createMarkupReader } from '../frontend/src/editor/layout/lineMarkup';
import { columnFramesAfter, createWrapCache, type FrameLayout, relayoutLines, type LineLayout } from '../frontend/src/editor/layout/gridLayout';
import { editorRowsPerPage, lineEdit, repaginate, type PaginationState } from '../frontend/src/editor/layout/pagination';
import { generateScriptElements } from './generateScript';

const gapRows = 4;
const stride = editorRowsPerPage + gapRows;

function at(samples: number[], q: number): number {
  const sorted = samples.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(samples: number[]): string {
  return `median ${at(samples, 0.5).toFixed(3)} ms, p95 ${at(samples, 0.95).toFixed(3)} ms, max ${Math.max(...samples).toFixed(2)} ms`;
}

/** What the editor keeps from one revision to the next. */
interface Derived {
  layout?: LineLayout;
  pages?: PaginationState;
  frames?: FrameLayout;
  /** Given, the names, scene numbers and the drawn lines' markup are followed too. */
  rest?: { ids?: ElementIds; scenes?: SceneNumbering; markup: ReturnType<typeof createMarkupReader> };
}

/** One pass of what the editor derives from a document revision, as its memos chain them. */
function relayout(elements: ElementSource, cache: ReturnType<typeof createWrapCache>, state: Derived) {
  state.layout = relayoutLines(state.layout, elements, 60, cache, { inPlace: true });
  const regions = elements instanceof ElementList ? regionsOfList(elements) : columnRegions(elements as readonly ScriptElement[]);
  state.pages = repaginate(state.pages, state.layout.lines, editorRowsPerPage, gapRows, regions, {
    ...lineEdit(state.layout),
    inPlace: true,
  });
  state.frames = columnFramesAfter(state.frames, state.pages.pagination.lines, 60, stride, regions, state.pages.moved);
  const rest = state.rest;
  if (rest) {
    rest.ids = followElementIds(rest.ids, elements);
    rest.scenes = renumberScenes(rest.scenes, elements);
    // The sheet reads the markup of the lines it draws: here those of the edited element.
    rest.markup.of(elements)(state.layout.lines.at(state.layout.retexted?.from ?? 0)?.element ?? 0);
  }
  return state.pages.pagination;
}

function timed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

function cold(elements: readonly ScriptElement[], runs: number): number[] {
  return Array.from({ length: runs }, () => timed(() => relayout(elements, createWrapCache(), {})));
}

/** A key pressed at the caret. */
type Key = (cursor: DocumentCursor, i: number) => void;
const typedCharacter: Key = (cursor, i) => cursor.insert(i % 6 === 5 ? ' ' : 'a');
/** A word long enough to start a row of its own: every later line moves down a row. */
const wrappingWord: Key = (cursor) => cursor.insert(` ${'w'.repeat(40)}`);
/** Enter: a new element, every later line moves down and to the next element index. */
const enter: Key = (cursor) => cursor.splitLine();

/** Keys at the end of element `element` (typed characters unless told), each with the whole relayout after it, timed together. */
function afterEdits(elements: readonly ScriptElement[], element: number, edits: number, withRest = false, key: Key = typedCharacter): number[] {
  const cursor = DocumentCursor.fromDocument(elements, element, 0);
  cursor.move(new ElementPosition(element, 1000));
  const cache = createWrapCache();
  const state: Derived = withRest ? { rest: { markup: createMarkupReader() } } : {};
  relayout(cursor.elementList, cache, state);
  return Array.from({ length: edits }, (_, i) =>
    timed(() => {
      key(cursor, i);
      relayout(cursor.elementList, cache, state);
    }),
  );
}

/** The element nearest the middle of the list that passes the test. */
function nearMiddle(elements: readonly ScriptElement[], test: (index: number) => boolean): number {
  const middle = elements.length >> 1;
  for (let d = 0; d < elements.length; d++) {
    if (middle - d >= 0 && test(middle - d)) return middle - d;
    if (middle + d < elements.length && test(middle + d)) return middle + d;
  }
  throw new Error('no such element');
}

/** Where a key is typed: an action outside the sections, and dialogue inside one. */
function typingPlaces(elements: readonly ScriptElement[]): { action: number; section: number } {
  const regions = columnRegions(elements);
  const inSection = (i: number) => regions.some((r) => r.startIndex < i && i < r.endIndex);
  return {
    action: nearMiddle(elements, (i) => elements[i].kind === 'action' && !inSection(i) && elements[i].text.length > 0),
    section: nearMiddle(elements, (i) => elements[i].kind === 'dialogue' && inSection(i)),
  };
}

/** Least-squares slope of log(cost) over log(scale). */
function growthExponent(points: { scale: number; cost: number }[]): number {
  const xs = points.map((p) => Math.log(p.scale));
  const ys = points.map((p) => Math.log(p.cost));
  const mx = xs.reduce((a, b) => a + b, 0) / xs.length;
  const my = ys.reduce((a, b) => a + b, 0) / ys.length;
  let num = 0;
  let den = 0;
  for (let i = 0; i < xs.length; i++) {
    num += (xs[i] - mx) * (ys[i] - my);
    den += (xs[i] - mx) ** 2;
  }
  return num / den;
}

const collect = (globalThis as { gc?: () => void }).gc;
const base = generateScriptElements();
const places = typingPlaces(base);

cold(base, 5);
afterEdits(base, places.action, 50);
const laid = relayout(base, createWrapCache(), {});
// The dialogue just above the middle "(MORE)": typing in it moves the break inside the speech.
const more = laid.marks.filter((mark) => mark.kind === 'more');
const split = more[more.length >> 1];
const carried = laid.lines.toArray().filter((line) => line.row < split.row).at(-1)!.element;
console.log(`script: ${base.length} elements, ${laid.lines.length} laid-out lines, ${laid.pageCount} pages`);
console.log(`full layout + pagination + frames, empty wrap cache:   ${summary(cold(base, 30))}`);
console.log(`one typed character + relayout, in an action:          ${summary(afterEdits(base, places.action, 300))}  (target < 15 ms)`);
console.log(`the same in a speech carried over a page (${more.length} are): ${summary(afterEdits(base, carried, 300))}  (target < 15 ms)`);
console.log(`the same in a dual-dialogue section:                  ${summary(afterEdits(base, places.section, 300))}  (target < 15 ms)`);

// The script repeated: the same scenes again, so every size has the same mix of elements.
console.log('one typed character + relayout on the script repeated (target: at most 0.3 ms at 8x):');
const series: Record<'action' | 'section', { scale: number; cost: number }[]> = { action: [], section: [] };
for (const scale of [1, 2, 4, 8]) {
  const elements = Array.from({ length: scale }, () => base).flat();
  const where = typingPlaces(elements);
  const row: string[] = [];
  for (const kind of ['action', 'section'] as const) {
    collect?.();
    afterEdits(elements, where[kind], 30);
    const samples = afterEdits(elements, where[kind], 300);
    series[kind].push({ scale, cost: at(samples, 0.5) });
    row.push(`${kind} median ${at(samples, 0.5).toFixed(3)} ms, p95 ${at(samples, 0.95).toFixed(3)} ms`);
  }
  collect?.();
  const withRest = afterEdits(elements, where.action, 300, true);
  row.push(`action with names, scene numbers and markup median ${at(withRest, 0.5).toFixed(3)} ms`);
  for (const [name, key] of [['a word that starts a new row', wrappingWord], ['Enter', enter]] as const) {
    collect?.();
    // The first of them re-breaks every full page after the edit up to one with room to spare;
    // the later ones find that room nearer, so the median alone would hide it.
    const samples = afterEdits(elements, where.action, 40, false, key);
    row.push(`${name} median ${at(samples, 0.5).toFixed(3)} ms (the first ${samples[0].toFixed(3)} ms)`);
  }
  console.log(`  ${scale}x (${elements.length} elements): ${row.join('; ')}`);
}
for (const kind of ['action', 'section'] as const) {
  const points = series[kind];
  const ratio = points[points.length - 1].cost / points[0].cost;
  console.log(`  growth exponent of the median, ${kind}: ${growthExponent(points).toFixed(2)} (8x / 1x: ${ratio.toFixed(1)})`);
}
