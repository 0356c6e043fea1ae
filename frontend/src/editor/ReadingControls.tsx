import { For, Show, type Component, type JSX } from 'solid-js';
import BookOpen from 'lucide-solid/icons/book-open';
import Drama from 'lucide-solid/icons/drama';
import Pencil from 'lucide-solid/icons/pencil';
import type { ScriptElement } from '../model/elements';
import { charactersByCueCount } from '../model/sceneList';
import { accentColour, barMenuPanelStyle, keepFocus, menuEmptyStyle, menuEntryStyle, menuHeadingStyle } from './barMenuStyle';
import type { FormatBarState } from './formatBarState';

/** The inputs of reading mode's bar controls. */
export interface ReadingControlsProps {
  /** Reading is on. */
  on: boolean;
  /** The script may be read but not changed: "View only" instead of the reading button. */
  locked: boolean;
  /** The reading button's press: `toggle` of the editor's reading mode (it reports first). */
  onToggle: () => void;
  bar: Pick<FormatBarState, 'editHint' | 'showPart' | 'togglePart' | 'pickPart' | 'part'>;
  /** The document's elements, for the speaking parts. */
  elements: readonly ScriptElement[];
}

/** The highlight of a chosen part's cues, also the colour of its swatch. */
const partColour = '#facc15';

const toolStyle = (background: string): JSX.CSSProperties => ({
  display: 'inline-flex',
  'align-items': 'center',
  gap: '4px',
  color: '#e8e8ea',
  background,
  padding: '4px 6px',
  'border-radius': '6px',
});

/** The "Click to edit" bubble over the reading button, with a small triangle pointing at it. */
const EditHint: Component = () => (
  <div
    data-testid="script-edit-hint"
    role="status"
    style={{
      position: 'absolute',
      left: '50%',
      bottom: 'calc(100% + 10px)',
      transform: 'translateX(-50%)',
      background: accentColour,
      color: '#ffffff',
      'font-size': '12px',
      'font-weight': '500',
      padding: '5px 10px',
      'border-radius': '8px',
      'box-shadow': '0 4px 14px rgba(0,0,0,0.4)',
      'pointer-events': 'none',
      'white-space': 'nowrap',
      'z-index': '50',
    }}
  >
    Click to edit
    <span
      aria-hidden="true"
      style={{
        position: 'absolute',
        top: '100%',
        left: '50%',
        transform: 'translateX(-50%)',
        'border-left': '5px solid transparent',
        'border-right': '5px solid transparent',
        'border-top': `5px solid ${accentColour}`,
      }}
    />
  </div>
);

const PartEntry: Component<{ name: string | undefined; label: string; chosen: boolean; onChoose: () => void }> = (props) => (
  <button
    type="button"
    data-part-choice={props.name}
    onClick={() => props.onChoose()}
    style={menuEntryStyle(props.chosen ? 'rgba(255,255,255,0.12)' : 'transparent', { display: 'flex', 'align-items': 'center', gap: '8px' })}
  >
    <Show when={props.name !== undefined}>
      <span
        aria-hidden="true"
        style={{
          width: '10px',
          height: '10px',
          'flex-shrink': '0',
          'border-radius': '2px',
          background: props.chosen ? partColour : 'transparent',
          border: `1px solid ${props.chosen ? partColour : 'rgba(255,255,255,0.25)'}`,
        }}
      />
    </Show>
    <span style={{ overflow: 'hidden', 'text-overflow': 'ellipsis', 'white-space': 'nowrap' }}>{props.label}</span>
  </button>
);

/**
 * Reading mode's controls at the head of the bar's tool group: the reading
 * button (or "View only" for a locked script) with its "Click to edit" hint,
 * and, while reading, the part button with the menu of speaking parts.
 */
export const ReadingControls: Component<ReadingControlsProps> = (props) => {
  // Read only while the part menu is open, so typing does not count the cues.
  const parts = () => charactersByCueCount(props.elements);
  const chosen = () => props.bar.part();

  return (
    <>
      <Show
        when={!props.locked}
        fallback={
          <span
            data-testid="script-view-only"
            title="You can read this script but not change it"
            style={{ color: '#9a9a9c', 'font-size': '12px', padding: '0 6px', 'white-space': 'nowrap' }}
          >
            View only
          </span>
        }
      >
        <span style={{ position: 'relative', display: 'inline-flex' }}>
          <button
            type="button"
            data-testid="script-reading"
            data-reading={String(props.on)}
            title={props.on ? 'Edit the script' : 'Read without a keyboard or caret. Nothing is saved while reading.'}
            aria-label={props.on ? 'Edit' : 'Read'}
            onMouseDown={keepFocus}
            onClick={() => props.onToggle()}
            style={toolStyle(props.bar.editHint() ? 'rgba(212, 42, 2, 0.35)' : 'transparent')}
          >
            <Show when={props.on} fallback={<BookOpen size={19} strokeWidth={2} />}>
              <Pencil size={19} strokeWidth={2} />
            </Show>
          </button>
          <Show when={props.bar.editHint()}>
            <EditHint />
          </Show>
        </span>
      </Show>
      <Show when={props.on}>
        <div data-bar-menu="part" style={{ position: 'relative', display: 'inline-flex' }}>
          <button
            type="button"
            data-testid="script-part"
            title="Read a part: highlight one character's lines"
            aria-label={chosen() === undefined ? 'Read a part' : `Reading ${chosen()}`}
            onMouseDown={keepFocus}
            onClick={() => props.bar.togglePart()}
            style={toolStyle(props.bar.showPart() ? 'rgba(255,255,255,0.12)' : 'transparent')}
          >
            <Drama size={19} strokeWidth={2} />
            <Show when={chosen()}>
              {(name) => (
                <span style={{ 'font-size': '12px', 'max-width': '110px', overflow: 'hidden', 'text-overflow': 'ellipsis', 'white-space': 'nowrap' }}>
                  {name()}
                </span>
              )}
            </Show>
          </button>
          <Show when={props.bar.showPart()}>
            <div
              data-testid="script-part-menu"
              style={barMenuPanelStyle(240, { 'max-height': '340px', 'overflow-y': 'auto', padding: '8px' })}
            >
              <div style={menuHeadingStyle}>Read a part</div>
              <PartEntry name={undefined} label="No part" chosen={chosen() === undefined} onChoose={() => props.bar.pickPart(undefined)} />
              <For
                each={parts()}
                fallback={<div style={menuEmptyStyle}>No speaking parts yet</div>}
              >
                {(name) => <PartEntry name={name} label={name} chosen={chosen() === name} onChoose={() => props.bar.pickPart(name)} />}
              </For>
            </div>
          </Show>
        </div>
      </Show>
    </>
  );
};
