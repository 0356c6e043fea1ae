import { createComputed, createEffect, createMemo, createSignal, For, Index, onCleanup, Show, untrack, type Accessor, type Component, type JSX, type Signal } from 'solid-js';
import { codePointLength } from '../model/codePoints';
import type { ElementSource } from '../model/elementList';
import type { SelectionRange } from '../model/elements';
import { bold, italic, underline } from '../model/markup';
import type { SceneNumbers } from '../model/sceneList';
import type { ElementIds } from './elementIds';
import type { ColumnFrame, LayoutLine } from './layout/gridLayout';
import { mixColors, type PageLook } from './lookSettings';
import type { Pagination } from './layout/pagination';
import { glyphCells, sheetTop, surfaceHeight, type PageMetrics } from './layout/pageMetrics';
import { createMarkupReader, type DrawnPiece } from './layout/lineMarkup';
import { nextRowViews, type RowViews } from './layout/rowViews';
import { sameItems, sameRecords } from './sameItems';
import { drawnLines, sameWindow, selectionSpans, withGhosts, type DrawnLines, type LinesChange, type RowWindow, type ShownLines } from './layout/sheetLayers';

/** What the sheet container draws. */
export interface SheetProps {
  readonly look: Accessor<PageLook>;
  readonly metrics: Accessor<PageMetrics>;
  readonly fontIsProportional: Accessor<boolean>;
  readonly pagination: Accessor<Pagination>;
  /** How the pagination's lines came from those before, when it says. */
  readonly linesChange?: Accessor<LinesChange | undefined>;
  readonly frames: Accessor<readonly ColumnFrame[]>;
  /** The elements, whose Fountain markup the lines are drawn with; lines are drawn plain without them. */
  readonly elements?: Accessor<ElementSource>;
  /** The caret's element: the frames of the side holding it are drawn active. */
  readonly caretElement: Accessor<number>;
  /** Names of the elements that outlast edits; without them a line is known by its element's index. */
  readonly elementIds?: Accessor<ElementIds>;
  /** Scene numbers by element index, drawn when the look asks for them. */
  readonly sceneNumbers: Accessor<SceneNumbers>;
  readonly window: Accessor<RowWindow | undefined>;
  readonly selection: Accessor<SelectionRange | undefined>;
  readonly caret: Accessor<{ x: number; y: number; height: number }>;
  /** The caret is drawn: the input has the focus, nothing is selected and reading mode is off. */
  readonly showCaret: Accessor<boolean>;
  readonly reading: Accessor<boolean>;
  /** The elements of the cues of the part chosen in reading mode; none while no part is chosen. */
  readonly partCues?: Accessor<ReadonlySet<number> | undefined>;
  readonly modifierLabel: Accessor<string>;
  readonly onMouseDown?: (event: MouseEvent) => void;
  readonly ref?: (el: HTMLDivElement) => void;
  /** The hidden input, drawn above everything else. */
  readonly children?: JSX.Element;
}

const px = (value: number) => `${value}px`;

/** True when the pieces are the whole line in the text's own look. */
const isPlain = (pieces: readonly DrawnPiece[] | undefined) => !pieces || (pieces.length === 1 && pieces[0].look === 'text' && pieces[0].style === 0);

/**
 * One signal for each key of `values`, set only when that key's value is a new one: each drawn row
 * reads its own, so a change runs the rows it reached and no other. When `changed` names the keys
 * whose values may be new (the keys themselves being those before), only those are looked at.
 */
function keyedSignals<T>(values: Accessor<ReadonlyMap<string, T>>, changed: Accessor<readonly string[] | undefined>): (key: string) => Accessor<T> {
  const cells = new Map<string, Signal<T>>();
  const update = (key: string, [read, write]: Signal<T>, value: T | undefined) => {
    if (value === undefined) cells.delete(key);
    else if (untrack(read) !== value) write(() => value);
  };
  createComputed(() => {
    const now = values();
    const keys = changed();
    if (keys) {
      for (const key of keys) {
        const cell = cells.get(key);
        if (cell) update(key, cell, now.get(key));
      }
      return;
    }
    for (const [key, cell] of cells) update(key, cell, now.get(key));
  });
  return (key) => {
    let cell = cells.get(key);
    if (!cell) {
      cell = createSignal(untrack(values).get(key) as T);
      cells.set(key, cell);
    }
    return cell[0];
  };
}

/** How long after the last change the lines an edit took away leave the page. */
const ghostSweepMs = 600;

/**
 * The sheets and what is drawn on them are two layers of their own: a line drawn, moved or taken
 * away repaints only the drawing above, never the sheets' soft shadows beneath it. Each layer's
 * size is its container's whatever it holds, so the layout after a keystroke starts and ends
 * inside the layer instead of walking the page from its root (without paint containment nothing
 * is clipped: the sheets' shadows reach past the layer's edges).
 */
const layerStyle: JSX.CSSProperties = {
  position: 'absolute',
  left: '0',
  top: '0',
  width: '100%',
  height: '100%',
  'will-change': 'transform',
  contain: 'size layout style',
};

/** A scene number beside its heading, on the left or the right of the sheet. */
const SceneNumber: Component<{ side: 'left' | 'right'; number: string; left: number; top: number; color: string }> = (props) => (
  <div
    data-scene-number-left={props.side === 'left' ? props.number : undefined}
    data-scene-number-right={props.side === 'right' ? props.number : undefined}
    style={{
      position: 'absolute',
      left: px(props.left),
      top: px(props.top),
      color: props.color,
      'font-weight': 700,
      'white-space': 'pre',
    }}
  >
    {props.number}
  </div>
);

/**
 * One laid-out line drawn one glyph per grid cell, for a proportional font:
 * character i centred at (i + 0.5) cells, the baseline 1.02 font sizes below
 * the line's top. Font, weight and colour come from the surrounding line.
 */
export const GlyphCellLine: Component<{ text: string; charW: number; lineH: number; fontPx: number }> = (props) => {
  const cells = () => glyphCells(props);
  return (
    <svg width={cells().width} height={cells().height} style={{ display: 'block', overflow: 'visible' }}>
      <text
        x={cells()
          .x.map((x) => x.toFixed(2))
          .join(' ')}
        y={cells().baseline}
        text-anchor="middle"
        fill="currentColor"
        style={{ 'white-space': 'pre' }}
      >
        {props.text}
      </text>
    </svg>
  );
};

/** A line drawn piece by piece in the looks of its markup; each piece says its role and style. */
const DrawnPieces: Component<{ pieces: readonly DrawnPiece[]; style: (piece: DrawnPiece) => JSX.CSSProperties }> = (props) => (
  <Index each={props.pieces}>
    {(piece) => (
      <span data-markup={piece().role} data-style={piece().style || undefined} data-hidden={piece().look === 'hidden' ? 'true' : undefined} style={props.style(piece())}>
        {piece().text}
      </span>
    )}
  </Index>
);

/**
 * The sheet container of the writing surface: the page sheets with their
 * numbers, the column frames, the selection, the text lines in view, the
 * scene numbers and the caret, in that order of painting, with the hidden
 * input above them all.
 */
export const Sheet: Component<SheetProps> = (props) => {
  const m = props.metrics;
  const rowY = (row: number) => m().topInset + row * m().lineHeight;
  const colX = (column: number) => m().leftInset + column * m().charWidth;
  const pageCount = createMemo(() => props.pagination().pageCount);
  const pages = createMemo(() => Array.from({ length: pageCount() }, (_, i) => i));
  const drawn = createMemo<DrawnLines>((last) => {
    const ids = props.elementIds?.();
    const nameOf = ids ? (element: number) => ids.of(element) : (element: number) => element;
    return drawnLines(last, props.pagination().lines, props.window(), nameOf, props.linesChange?.());
  });
  const visibleLines = () => drawn().lines;
  // Lines an edit takes away are hidden at once and leave the page once typing pauses; lines the
  // window scrolls past leave at once.
  const [sweeps, setSweeps] = createSignal(0);
  const shown = createMemo<ShownLines & { drawnKeys: readonly string[]; sweeps: number; window: RowWindow | undefined }>((last) => {
    const swept = sweeps();
    const now = drawn();
    const keep = last !== undefined && last.sweeps === swept && sameWindow(last.window, now.window);
    // The very keys drawn before, as typing within a line leaves them: the lines shown, ghosts
    // among them, are those shown before, and the rows need look only at the lines that changed.
    if (keep && last.drawnKeys === now.keys) return last;
    return { ...withGhosts(last, now.keys, keep), drawnKeys: now.keys, sweeps: swept, window: now.window };
  });
  // Every drawing puts the ghosts' leaving off again, whether or not it changed what is shown.
  createEffect(() => {
    drawn();
    if (shown().ghosts.size === 0) return;
    const timer = setTimeout(() => setSweeps((n) => n + 1), ghostSweepMs);
    onCleanup(() => clearTimeout(timer));
  });
  // Frames like lines: only those with a row in the window are drawn.
  const visibleFrames = createMemo(() => {
    const window = props.window();
    const frames = props.frames();
    if (window === undefined) return frames;
    return frames.filter((frame) => frame.row + frame.rowCount - 1 >= window.first && frame.row <= window.last);
  }, undefined, sameRecords);
  // "(MORE)" and a cue carried over are drawn like lines, but no caret or selection reaches them.
  const visibleMarks = createMemo(() => {
    const window = props.window();
    const marks = props.pagination().marks;
    if (window === undefined) return marks;
    return marks.filter((mark) => mark.row >= window.first && mark.row <= window.last);
  }, undefined, sameRecords);
  const numberedLines = createMemo(() => {
    if (!props.look().sceneNumbers) return [];
    const numbers = props.sceneNumbers();
    return visibleLines().flatMap((line) => {
      const number = line.kind === 'scene-heading' && line.isFirstLine ? numbers.get(line.element) : undefined;
      return number === undefined ? [] : [{ line, number }];
    });
  }, undefined, { equals: (a, b) => sameItems(a, b, (x, y) => x.line === y.line && x.number === y.number) });
  const cueLines = createMemo(() => {
    const cues = props.partCues?.();
    if (!cues || !props.reading()) return [];
    return visibleLines().filter((line) => line.kind === 'character' && cues.has(line.element));
  });
  const spans = createMemo(() => {
    const range = props.selection();
    if (!range || props.reading()) return [];
    return selectionSpans(range, props.pagination().lines, props.window());
  });
  // The colours follow the look alone; the many frames and marks share them.
  const activeFrameColour = createMemo(() => mixColors(props.look().sel, props.look().paper, 0.7));
  const idleFrameColour = createMemo(() => mixColors(props.look().text, props.look().paper, 0.22));
  const frameColour = (active: boolean) => (active ? activeFrameColour() : idleFrameColour());
  const selectionColour = createMemo(() => mixColors(props.look().sel, props.look().paper, 0.28));
  const cueColour = createMemo(() => mixColors('#facc15', props.look().paper, 0.55));
  const pageNumberColour = createMemo(() => mixColors(props.look().text, props.look().paper, 0.45));
  // Marks and what never prints are drawn in the text colour, dimmed.
  const dimColour = pageNumberColour;
  const markup = createMarkupReader();
  const markupOf = createMemo(() => (props.elements ? markup.of(props.elements()) : undefined));
  const rowViews = createMemo<RowViews>((last) =>
    nextRowViews(last, {
      keys: shown().keys,
      byKey: drawn().byKey,
      ghosts: shown().ghosts,
      elements: props.elements?.(),
      markupOf: markupOf(),
      caretElement: props.caretElement(),
      changedLines: drawn().changed,
    }, { inPlace: true }),
  );
  const rowView = keyedSignals(
    () => rowViews().views,
    () => rowViews().changed,
  );
  const pieceStyle = (piece: DrawnPiece): JSX.CSSProperties => ({
    color: piece.look === 'hidden' ? 'transparent' : piece.look === 'dim' ? dimColour() : undefined,
    'font-weight': piece.style & bold ? 700 : undefined,
    'font-style': piece.style & italic ? 'italic' : undefined,
    'text-decoration': piece.style & underline ? 'underline' : undefined,
  });

  // A box on a line's row: from a grid column, so many pixels wide, one line high.
  const rowBox = (line: LayoutLine, column: number, width: number): JSX.CSSProperties => ({
    position: 'absolute',
    left: px(colX(column)),
    top: px(rowY(line.row)),
    width: px(width),
    height: px(m().lineHeight),
  });

  return (
    <div
      ref={props.ref}
      data-testid="sheet-container"
      onMouseDown={(event) => props.onMouseDown?.(event)}
      style={{
        position: 'relative',
        margin: '0 auto',
        width: px(m().sheetWidth),
        height: px(surfaceHeight(m(), pageCount())),
        'font-size': px(m().fontPx),
        'line-height': px(m().lineHeight),
        'flex-shrink': 0,
      }}
    >
      <div style={layerStyle}>
        <For each={pages()}>
          {(page) => (
            <div
              data-page-sheet={page}
              style={{
                position: 'absolute',
                left: '0',
                top: px(sheetTop(m(), page)),
                width: px(m().sheetWidth),
                height: px(m().sheetHeight),
                background: props.look().paper,
                'border-radius': '3px',
                'box-shadow': '0 2px 8px rgba(0, 0, 0, 0.35)',
                // A sheet's size is fixed: an edit elsewhere never lays it out or paints it again.
                contain: 'strict',
              }}
            >
              <span
                data-page-number
                style={{
                  position: 'absolute',
                  right: px(10 * m().charWidth),
                  top: px(0.8 * m().lineHeight),
                  'font-size': px(0.8 * m().fontPx),
                  'line-height': '1',
                  color: pageNumberColour(),
                }}
              >
                {page + 1}.
              </span>
            </div>
          )}
        </For>
      </div>
      <div style={layerStyle}>
        {/* By place, not by record: the frames are new records after every edit, their elements need not be. */}
        <Index each={visibleFrames()}>
          {(frame) => {
            const active = () => props.caretElement() >= frame().from && props.caretElement() < frame().to;
            return (
              <div
                data-column-frame={frame().side}
                data-active={String(active())}
                style={{
                  position: 'absolute',
                  left: px(colX(frame().col - 0.6)),
                  top: px(rowY(frame().row) - 0.28 * m().lineHeight),
                  width: px((frame().width + 1.2) * m().charWidth),
                  height: px(frame().rowCount * m().lineHeight + 0.56 * m().lineHeight),
                  border: `1px dashed ${frameColour(active())}`,
                  'border-radius': '4px',
                  'box-sizing': 'border-box',
                  'pointer-events': 'none',
                }}
              >
                <span
                  data-frame-label
                  style={{
                    position: 'absolute',
                    top: px(-0.42 * m().fontPx),
                    right: px(0.5 * m().charWidth),
                    padding: '0 3px',
                    background: props.look().paper,
                    color: frameColour(active()),
                    'font-size': px(Math.max(9, 0.55 * m().fontPx)),
                    'font-family': 'system-ui, sans-serif',
                    'line-height': '1',
                  }}
                >
                  {props.modifierLabel()}
                  {frame().side === 'left' ? '1' : '2'}
                </span>
              </div>
            );
          }}
        </Index>
        <Index each={spans()}>
          {(span) => (
            <div
              data-selection-rect
              style={{
                ...rowBox(span().line, span().line.indent + span().from, Math.max(2, (span().to - span().from) * m().charWidth)),
                background: selectionColour(),
              }}
            />
          )}
        </Index>
        <Index each={cueLines()}>
          {(line) => (
            <div
              data-part-cue
              style={{
                ...rowBox(line(), line().indent - 0.4, (codePointLength(line().text) + 0.8) * m().charWidth),
                background: cueColour(),
                'border-radius': '3px',
              }}
            />
          )}
        </Index>
        <For each={shown().keys}>
          {(key) => {
            const view = rowView(key);
            const line = () => view().line;
            const ghost = () => view().ghost;
            const pieces = () => view().pieces;
            // Style literals in place, so a changed line sets only the properties that changed.
            return (
              <div
                data-line-kind={ghost() ? undefined : line().kind}
                data-element={ghost() ? undefined : line().element}
                style={{
                  visibility: ghost() ? 'hidden' : 'visible',
                  position: 'absolute',
                  left: px(colX(line().indent)),
                  top: px(rowY(line().row)),
                  height: px(m().lineHeight),
                  'white-space': 'pre',
                  color: props.look().text,
                  'font-weight': line().kind === 'scene-heading' ? 700 : 400,
                  contain: 'layout style',
                }}
              >
                <Show when={props.fontIsProportional()} fallback={isPlain(pieces()) ? line().text : <DrawnPieces pieces={pieces()!} style={pieceStyle} />}>
                  <GlyphCellLine text={line().text} charW={m().charWidth} lineH={m().lineHeight} fontPx={m().fontPx} />
                </Show>
              </div>
            );
          }}
        </For>
        <For each={visibleMarks()}>
          {(mark) => (
            <div
              data-page-mark={mark.kind}
              style={{
                position: 'absolute',
                left: px(colX(mark.indent)),
                top: px(rowY(mark.row)),
                height: px(m().lineHeight),
                'white-space': 'pre',
                color: props.look().text,
                'pointer-events': 'none',
                'user-select': 'none',
              }}
            >
              <Show when={props.fontIsProportional()} fallback={mark.text}>
                <GlyphCellLine text={mark.text} charW={m().charWidth} lineH={m().lineHeight} fontPx={m().fontPx} />
              </Show>
            </div>
          )}
        </For>
        {/* Scene numbers sit at sheet columns (not text-area columns), in their heading's row. */}
        <Index each={numberedLines()}>
          {(entry) => (
            <>
              <SceneNumber
                side="left"
                number={entry().number}
                left={Math.max(0, 13 - entry().number.length) * m().charWidth}
                top={rowY(entry().line.row)}
                color={props.look().text}
              />
              <SceneNumber side="right" number={entry().number} left={79 * m().charWidth} top={rowY(entry().line.row)} color={props.look().text} />
            </>
          )}
        </Index>
        <Show when={props.showCaret()}>
          <div
            data-testid="editor-caret"
            style={{
              position: 'absolute',
              left: px(props.caret().x),
              top: px(props.caret().y),
              width: '2px',
              height: px(props.caret().height),
              background: props.look().sel,
            }}
          />
        </Show>
        {props.children}
      </div>
    </div>
  );
};
