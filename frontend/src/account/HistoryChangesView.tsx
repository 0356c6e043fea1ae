/**
 * A version's changes laid out like script pages in the editor's own look: each hunk is a
 * labelled sheet of lines 85 columns wide, removed lines washed red with a "−" in the margin,
 * added lines green with a "+", the changed parts marked further. The text size shrinks so a
 * page fits the pane.
 */
import { createSignal, For, onCleanup, onMount, Show, type Component } from 'solid-js';
import { contrastColor, type PageLook } from '../editor/lookSettings';
import { fittedTextSize, historyPage, hunkLabel, moreChangesNote, type HunkLine, type LinePart, type VersionChanges } from './editHistory';

export interface HistoryChangesViewProps {
  changes: VersionChanges;
  /** The editor's look, read once when the version is shown. */
  look: PageLook;
}

const lineWash = { removed: 'rgba(220, 38, 38, 0.13)', added: 'rgba(22, 163, 74, 0.15)', same: undefined } as const;
const partWash = { removed: 'rgba(220, 38, 38, 0.3)', added: 'rgba(22, 163, 74, 0.32)', same: undefined } as const;
const marks = { removed: '\u2212', added: '+', same: '' } as const;

const Part: Component<{ part: LinePart; kind: HunkLine['kind'] }> = (props) => (
  <span
    style={{
      background: props.part.changed ? partWash[props.kind] : undefined,
      'text-decoration': props.part.changed && props.kind === 'removed' ? 'line-through' : undefined,
    }}
  >
    {props.part.text}
  </span>
);

const Line: Component<{ line: HunkLine }> = (props) => {
  const ch = (columns: number) => `${columns * historyPage.charWidth}em`;
  return (
    <div data-line={props.line.kind} data-element={props.line.element} class="relative" style={{ background: lineWash[props.line.kind] }}>
      <span aria-hidden="true" class="absolute select-none opacity-50" style={{ left: ch(historyPage.markColumn) }}>
        {marks[props.line.kind]}
      </span>
      <div
        style={{
          'margin-left': ch(historyPage.leftMargin + props.line.indent),
          'max-width': ch(props.line.width),
          'white-space': 'pre-wrap',
          'overflow-wrap': 'anywhere',
          'text-align': props.line.element === 'transition' ? 'right' : undefined,
          'font-weight': props.line.element === 'scene-heading' ? 700 : undefined,
        }}
      >
        <Show when={props.line.parts.length > 0} fallback={' '}>
          <For each={props.line.parts}>{(part) => <Part part={part} kind={props.line.kind} />}</For>
        </Show>
      </div>
    </div>
  );
};

export const HistoryChangesView: Component<HistoryChangesViewProps> = (props) => {
  const [size, setSize] = createSignal(props.look.size);
  const muted = () => (contrastColor(props.look.bg) === 'white' ? '#9ca3af' : '#4b5563');
  let pane!: HTMLDivElement;

  onMount(() => {
    if (typeof ResizeObserver === 'undefined') return;
    let width = -1;
    const observer = new ResizeObserver(() => {
      const now = pane.clientWidth;
      if (now === width) return;
      width = now;
      setSize(fittedTextSize(props.look.size, now));
    });
    observer.observe(pane);
    onCleanup(() => observer.disconnect());
  });

  return (
    <div ref={pane} data-testid="script-history-changes" class="min-h-full px-4 py-4" style={{ background: props.look.bg }}>
      <Show
        when={props.changes.hunks.length > 0}
        fallback={
          <p class="text-sm" style={{ color: muted() }}>
            These saves left the words as they were.
          </p>
        }
      >
        <For each={props.changes.hunks}>
          {(hunk) => (
            <div
              data-testid="script-history-hunk"
              class="mx-auto mb-6 max-w-full"
              style={{ width: `${historyPage.columns * historyPage.charWidth}em`, 'font-family': props.look.font, 'font-size': `${size()}px`, 'line-height': 1.5 }}
            >
              <div class="mb-1 flex justify-between font-sans text-xs" style={{ color: muted() }}>
                <span data-testid="script-history-scene">{hunkLabel(hunk)}</span>
                <Show when={hunk.page > 0}>
                  <span data-testid="script-history-page">Page {hunk.page}</span>
                </Show>
              </div>
              <div class="rounded-sm shadow-md" style={{ background: props.look.paper, color: props.look.text, padding: '1.5em 0' }}>
                <For each={hunk.lines}>{(line) => <Line line={line} />}</For>
              </div>
            </div>
          )}
        </For>
      </Show>
      <Show when={props.changes.more > 0}>
        <p class="text-sm" style={{ color: muted() }}>
          {moreChangesNote(props.changes.more)}
        </p>
      </Show>
    </div>
  );
};
