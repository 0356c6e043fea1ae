import { createMemo, createSignal, For, onCleanup, onMount, Show, type Component, type JSX } from 'solid-js';
import FileText from 'lucide-solid/icons/file-text';
import Menu from 'lucide-solid/icons/menu';
import Redo2 from 'lucide-solid/icons/redo-2';
import RotateCcwClock from 'lucide-solid/icons/rotate-ccw-clock';
import Save from 'lucide-solid/icons/save';
import ScrollText from 'lucide-solid/icons/scroll-text';
import Search from 'lucide-solid/icons/search';
import SettingsIcon from 'lucide-solid/icons/settings';
import Share from 'lucide-solid/icons/share';
import Undo2 from 'lucide-solid/icons/undo-2';
import { applyCompletion } from '../model/completion';
import { ElementPosition, type ElementKind } from '../model/elements';
import type { SceneListEntry } from '../model/sceneList';
import { accentColour, barFont, barMenuPanelStyle, keepFocus, menuEntryStyle } from './barMenuStyle';
import { CrossIcon } from './CrossIcon';
import type { EditorSession } from './editorSession';
import type { DocActions } from './editorTypes';
import { chooseLabels, elementChipKinds, elementChipLook, type LabelChoice } from './elementChips';
import { FindPanel } from './FindPanel';
import type { FormatBarState } from './formatBarState';
import { findNextInDocument, replaceAllInDocument } from './findCommands';
import type { PageLookState } from './lookSettings';
import { saveButtonLook } from './saveStatus';
import { ScenesMenu } from './ScenesMenu';
import { SettingsPanel } from './SettingsPanel';
import { enterKindShown, pressTab, tabKindShown } from './typingRules';

/** The members of the editor's format-bar state that the bar reads and sets. */
export type FormatBarControls = Pick<
  FormatBarState,
  | 'showTitlePage'
  | 'toggleTitlePage'
  | 'showFind'
  | 'toggleFind'
  | 'findQuery'
  | 'setFindQuery'
  | 'replaceText'
  | 'setReplaceText'
  | 'showScenes'
  | 'toggleScenes'
  | 'setShowScenes'
  | 'showSettings'
  | 'toggleSettings'
  | 'setShowSettings'
  | 'showExport'
  | 'toggleExport'
  | 'setShowExport'
  | 'barOffset'
  | 'barDragging'
  | 'barHidden'
  | 'beginBarDrag'
>;

/** The inputs of the format bar. */
export interface FormatBarProps {
  session: EditorSession;
  bar: FormatBarControls;
  /** The look state: the settings panel edits it. */
  look: Pick<PageLookState, 'settings' | 'updateSettings' | 'resetSettings'>;
  docActions?: DocActions;
  reading: boolean;
  /** "⌘" or "Ctrl+". */
  modifierLabel: string;
  /** The focused element's completion suggestions. */
  suggestions: readonly string[];
  /** The editor's own scene list and page count (the scenes menu in files mode). */
  ownScenes: readonly SceneListEntry[];
  pageCount: number;
  /** Gives the hidden input the focus without scrolling. */
  focusInput: () => void;
  /** Reading mode's own controls (the reading button, "View only", the part menu), first in the tool group. */
  readingControls?: JSX.Element;
  /** Draws the key-sounds panel on the settings panel's "Sound" tab. */
  soundPanel?: () => JSX.Element;
  /** Receives the find panel's query field whenever the panel opens. */
  findQueryRef?: (field: HTMLInputElement) => void;
  /** Receives the bar's element, so the editor can measure its height. */
  ref?: (element: HTMLDivElement) => void;
}

const openBackground = 'rgba(255,255,255,0.12)';

const toolStyle = (open = false, extra: JSX.CSSProperties = {}): JSX.CSSProperties => ({
  display: 'inline-flex',
  'align-items': 'center',
  color: '#e8e8ea',
  background: open ? openBackground : 'transparent',
  padding: '4px 6px',
  'border-radius': '6px',
  ...extra,
});

const chipStyle = (active: boolean): JSX.CSSProperties => ({
  display: 'inline-flex',
  'align-items': 'center',
  background: 'transparent',
  border: `1px solid ${active ? 'rgba(255,255,255,0.85)' : 'rgba(255,255,255,0.18)'}`,
  color: active ? '#ffffff' : '#c8c8ca',
  'font-size': '12px',
  padding: '4px 8px',
  'border-radius': '6px',
  'white-space': 'nowrap',
});

const markStyle = (visible: boolean, opacity = 0.9): JSX.CSSProperties => ({
  display: 'inline-block',
  width: '11px',
  'font-size': '11px',
  opacity: visible ? String(opacity) : '0',
});

/** A tool button: an icon, its title and label; pressing it leaves the focus where it is. */
const Tool: Component<{
  testId?: string;
  title: string;
  label: string;
  open?: boolean;
  style?: JSX.CSSProperties;
  dataSaveStatus?: string;
  onClick: () => void;
  children: JSX.Element;
}> = (props) => (
  <button
    type="button"
    data-testid={props.testId}
    data-save-status={props.dataSaveStatus}
    title={props.title}
    aria-label={props.label}
    onMouseDown={keepFocus}
    onClick={() => props.onClick()}
    style={{ ...toolStyle(props.open), ...props.style }}
  >
    {props.children}
  </button>
);

/** A tool whose menu opens above it, in a wrapper named for the bar's closing rules. */
const MenuTool: Component<{
  name: string;
  testId: string;
  title: string;
  label: string;
  open: boolean;
  onToggle: () => void;
  icon: JSX.Element;
  children: JSX.Element;
}> = (props) => (
  <div data-bar-menu={props.name} style={{ position: 'relative', display: 'inline-flex' }}>
    <Tool testId={props.testId} title={props.title} label={props.label} open={props.open} onClick={() => props.onToggle()}>
      {props.icon}
    </Tool>
    <Show when={props.open}>{props.children}</Show>
  </div>
);

/** Watches the row, strip and tool group and answers whether the element buttons show short labels. */
function watchLabels(row: () => HTMLElement | undefined, strip: () => HTMLElement | undefined, tools: () => HTMLElement | undefined) {
  const [choice, setChoice] = createSignal<LabelChoice>({ shortLabels: false, longWidth: 0 });
  const check = () => {
    const [r, s, t] = [row(), strip(), tools()];
    if (!r || !s || !t) return;
    const next = chooseLabels(choice(), {
      rowWidth: r.clientWidth,
      toolsWidth: t.getBoundingClientRect().width,
      stripWidth: s.scrollWidth,
    });
    if (next.shortLabels !== choice().shortLabels || next.longWidth !== choice().longWidth) setChoice(next);
  };
  onMount(() => {
    const Observer = (globalThis as { ResizeObserver?: typeof ResizeObserver }).ResizeObserver;
    if (!Observer) return;
    const observer = new Observer(check);
    for (const element of [row(), strip(), tools()]) if (element) observer.observe(element);
    onCleanup(() => observer.disconnect());
  });
  return () => choice().shortLabels;
}

/** True when two flat records hold the same values under the same keys. */
function sameFields<T extends object>(a: T, b: T): boolean {
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

/**
 * The format bar along the bottom of the editor: element buttons with their
 * Enter and Tab marks and the column control, the completion suggestions,
 * and the tools with their menus (find, scenes, settings, export). Every
 * button of the bar keeps the focus where it was when pressed.
 */
export const FormatBar: Component<FormatBarProps> = (props) => {
  const s = () => props.session;
  const docActions = () => props.docActions;
  let row: HTMLDivElement | undefined;
  let strip: HTMLDivElement | undefined;
  let tools: HTMLDivElement | undefined;
  const shortLabels = watchLabels(() => row, () => strip, () => tools);

  // The same record while nothing it holds changes, so typing within an element redraws no chip.
  const marks = createMemo(
    () => {
      s().viewRevision();
      const cursor = s().cursor();
      const location = cursor.columnLocation;
      return {
        focused: cursor.kind,
        enterKind: enterKindShown(cursor),
        tabKind: props.suggestions.length > 0 ? undefined : tabKindShown(cursor),
        inColumns: location !== undefined,
        side: location?.side,
      };
    },
    undefined,
    { equals: sameFields },
  );

  const flush = () => s().flushChangeReport();
  /** Sends the pending change report, then hands over to the host. */
  const handOver = (action: (() => void) | undefined) => {
    flush();
    action?.();
  };

  const pickElementKind = (kind: ElementKind) => {
    const { inColumns, tabKind } = marks();
    s().applyEdit((c) => {
      if (inColumns) {
        c.exitColumnSection();
        c.setKind(kind);
      } else if (kind === tabKind) pressTab(c);
      else c.setKind(kind);
    });
  };

  const applySuggestion = (suggestion: string) =>
    s().applyEdit((c) => c.replaceFocusedText(applyCompletion(c.kind, c.focusedText, suggestion)));

  const jumpToScene = (element: number) => {
    props.bar.setShowScenes(false);
    props.focusInput();
    s().applyCaretMove((c) => c.move(new ElementPosition(element, 0)));
  };

  const pickHostScene = (index: number | undefined) => {
    flush();
    props.bar.setShowScenes(false);
    docActions()?.scenes?.focus(index);
  };

  const toggleFind = () => props.bar.toggleFind(!props.bar.showFind());
  const save = () => saveButtonLook(docActions()?.saveStatus, props.modifierLabel);

  const ColumnChip: Component<{ side: 'left' | 'right' }> = (chip) => {
    const active = () => marks().side === chip.side;
    return (
      <button
        type="button"
        data-column-button={chip.side}
        data-active={String(active())}
        title={`${chip.side === 'left' ? 'Left' : 'Right'} column — again to leave the columns`}
        onMouseDown={keepFocus}
        onClick={() => s().applyIfTextChanged((c) => (chip.side === 'left' ? c.columnLeft() : c.columnRight()))}
        style={chipStyle(active())}
      >
        {props.modifierLabel}
        {chip.side === 'left' ? '1' : '2'}
      </button>
    );
  };

  return (
    <div
      ref={(element) => props.ref?.(element)}
      data-testid="script-format-bar"
      data-bar-hidden={String(props.bar.barHidden())}
      style={{
        position: 'relative',
        'flex-shrink': '0',
        background: '#2b2b2e',
        'border-top': '1px solid rgba(255,255,255,0.08)',
        padding: '0 10px 6px',
        'user-select': 'none',
        '-webkit-user-select': 'none',
        'font-family': barFont,
        'margin-bottom': `${-props.bar.barOffset()}px`,
        transition: props.bar.barDragging() ? 'none' : 'margin-bottom 160ms ease',
      }}
    >
      <div
        data-testid="script-bar-handle"
        title={props.bar.barHidden() ? 'Drag out the toolbar' : 'Drag down to hide the toolbar'}
        onPointerDown={(event) => props.bar.beginBarDrag(event)}
        style={{
          height: '14px',
          display: 'flex',
          'align-items': 'center',
          'justify-content': 'center',
          cursor: props.bar.barDragging() ? 'grabbing' : 'grab',
          'touch-action': 'none',
        }}
      >
        <div
          style={{
            width: '44px',
            height: '4px',
            'border-radius': '2px',
            background: props.bar.barDragging() ? 'rgba(255,255,255,0.5)' : 'rgba(255,255,255,0.25)',
          }}
        />
      </div>
      <div ref={row} style={{ display: 'flex', 'align-items': 'center', gap: '8px' }}>
        <div
          ref={strip}
          data-short-labels={String(shortLabels())}
          style={{ display: 'flex', 'align-items': 'center', gap: '2px', 'flex-shrink': '1', 'min-width': '0', 'overflow-x': 'auto' }}
        >
          <Show when={!props.reading}>
            <For each={elementChipKinds}>
              {(chip) => {
                const look = () => elementChipLook(chip, marks(), shortLabels());
                const active = () => marks().focused === chip.kind;
                return (
                  <>
                    <button
                      type="button"
                      data-element-button={chip.kind}
                      data-active={String(active())}
                      title={look().title}
                      onMouseDown={keepFocus}
                      onClick={() => pickElementKind(chip.kind)}
                      style={chipStyle(active())}
                    >
                      <span data-element-key={look().markKey} aria-hidden={look().markVisible ? undefined : 'true'} style={markStyle(look().markVisible)}>
                        {look().mark}
                      </span>
                      {look().label}
                    </button>
                    <Show when={chip.kind === 'dialogue'}>
                      <Show
                        when={marks().inColumns}
                        fallback={
                          <button
                            type="button"
                            data-testid="script-columns"
                            title="Two-column section"
                            onMouseDown={keepFocus}
                            onClick={() => s().applyEdit((c) => c.insertColumnSection())}
                            style={chipStyle(false)}
                          >
                            2 Col
                          </button>
                        }
                      >
                        <ColumnChip side="left" />
                        <ColumnChip side="right" />
                      </Show>
                    </Show>
                  </>
                );
              }}
            </For>
          </Show>
        </div>
        <div style={{ flex: '1', 'min-width': '0', overflow: 'hidden', display: 'flex', gap: '6px', 'padding-left': '4px' }}>
          <Show when={!props.reading}>
            <For each={props.suggestions}>
              {(suggestion, index) => (
                <button
                  type="button"
                  data-suggestion={suggestion}
                  onMouseDown={keepFocus}
                  onClick={() => applySuggestion(suggestion)}
                  style={{
                    background: 'rgba(212,42,2,0.18)',
                    color: accentColour,
                    'font-size': '12px',
                    'font-weight': '500',
                    padding: '4px 10px',
                    'border-radius': '12px',
                    'white-space': 'nowrap',
                  }}
                >
                  {suggestion}
                  <Show when={index() === 0}>
                    <span data-element-key="tab" style={{ 'font-size': '11px', opacity: '0.7', 'margin-left': '4px' }}>
                      ⇥
                    </span>
                  </Show>
                </button>
              )}
            </For>
          </Show>
        </div>
        <div ref={tools} style={{ display: 'flex', 'align-items': 'center', gap: '2px', 'flex-shrink': '0' }}>
          {props.readingControls}
          <Show when={!props.reading && docActions()?.scenes?.current === undefined}>
            <Tool title="Title page" label="Title page" open={props.bar.showTitlePage()} onClick={() => props.bar.toggleTitlePage(!props.bar.showTitlePage())}>
              <FileText size={19} strokeWidth={2} />
            </Tool>
          </Show>
          <MenuTool
            name="find"
            testId="script-find"
            title={`Find (${props.modifierLabel}F)`}
            label="Find"
            open={props.bar.showFind()}
            onToggle={toggleFind}
            icon={<Search size={19} strokeWidth={2.25} />}
          >
            <FindPanel
              query={props.bar.findQuery()}
              replaceText={props.bar.replaceText()}
              onQuery={(text) => props.bar.setFindQuery(text)}
              onReplaceText={(text) => props.bar.setReplaceText(text)}
              reading={props.reading}
              onFindNext={() => findNextInDocument(s(), props.bar.findQuery())}
              onReplaceAll={() => {
                if (!props.reading) replaceAllInDocument(s(), props.bar.findQuery(), props.bar.replaceText());
              }}
              onClose={() => props.bar.toggleFind(false)}
              queryRef={props.findQueryRef}
            />
          </MenuTool>
          <MenuTool
            name="scenes"
            testId="script-scenes"
            title="Scenes"
            label="Scenes"
            open={props.bar.showScenes()}
            onToggle={() => props.bar.toggleScenes()}
            icon={<Menu size={19} strokeWidth={2.25} />}
          >
            <ScenesMenu
              ownScenes={props.ownScenes}
              pageCount={props.pageCount}
              host={docActions()?.scenes}
              onJumpToScene={jumpToScene}
              onPickHostScene={pickHostScene}
            />
          </MenuTool>
          <MenuTool
            name="settings"
            testId="script-settings"
            title="Settings"
            label="Settings"
            open={props.bar.showSettings()}
            onToggle={() => props.bar.toggleSettings()}
            icon={<SettingsIcon size={19} strokeWidth={2} />}
          >
            <SettingsPanel
              settings={props.look.settings()}
              onChange={(changes) => props.look.updateSettings(changes)}
              onReset={() => props.look.resetSettings()}
              soundPanel={props.soundPanel}
              extra={docActions()?.settingsExtra}
              onClose={() => props.bar.setShowSettings(false)}
            />
          </MenuTool>
          <Show when={docActions()?.onHistory}>
            <Tool testId="script-history" title="Edit history" label="Edit history" onClick={() => handOver(docActions()?.onHistory)}>
              <RotateCcwClock size={19} strokeWidth={2} />
            </Tool>
          </Show>
          <Show when={!props.reading}>
            <Tool title="Undo" label="Undo" onClick={() => s().undoEdit()}>
              <Undo2 size={19} strokeWidth={2} />
            </Tool>
            <Tool title="Redo" label="Redo" onClick={() => s().redoEdit()}>
              <Redo2 size={19} strokeWidth={2} />
            </Tool>
          </Show>
          <Show when={docActions()}>
            <div style={{ width: '1px', height: '20px', background: 'rgba(255,255,255,0.12)', margin: '0 4px' }} />
            <Show when={docActions()?.onShowFullScript}>
              <Tool
                testId="script-full-script"
                title="Show the whole script, not just this scene"
                label="Full script"
                onClick={() => handOver(docActions()?.onShowFullScript)}
              >
                <ScrollText size={19} strokeWidth={2} />
              </Tool>
            </Show>
            <Show when={!props.reading}>
              <Tool
                testId="script-save"
                title={save().title}
                label={save().label}
                dataSaveStatus={save().status}
                style={{ background: save().background, color: save().color }}
                onClick={() => handOver(docActions()?.onSave)}
              >
                <Save size={19} strokeWidth={2} />
              </Tool>
            </Show>
            <MenuTool
              name="export"
              testId="script-export-menu"
              title="Export"
              label="Export"
              open={props.bar.showExport()}
              onToggle={() => props.bar.toggleExport()}
              icon={<Share size={19} strokeWidth={2} />}
            >
              <div onMouseDown={keepFocus} style={barMenuPanelStyle(168, { padding: '6px' })}>
                <For each={docActions()?.exports ?? []}>
                  {(entry) => (
                    <button
                      type="button"
                      data-testid={`script-export-${entry.id}`}
                      onMouseDown={keepFocus}
                      onClick={() => {
                        props.bar.setShowExport(false);
                        handOver(() => entry.run());
                      }}
                      style={menuEntryStyle('transparent', { padding: '6px 12px' })}
                    >
                      {entry.label}
                    </button>
                  )}
                </For>
              </div>
            </MenuTool>
            <Tool testId="script-close" title="Close script" label="Close script" onClick={() => handOver(docActions()?.onClose)}>
              <CrossIcon />
            </Tool>
          </Show>
        </div>
      </div>
    </div>
  );
};
