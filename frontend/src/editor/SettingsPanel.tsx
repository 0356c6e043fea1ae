import { createEffect, createSignal, For, Show, type Component, type JSX } from 'solid-js';
import { Dynamic } from 'solid-js/web';
import { accentColour, barMenuPanelStyle } from './barMenuStyle';
import { keepsOpenOnBlurAttribute } from './focusOwner';
import { editorFonts, type PageLook } from './lookSettings';

/** The inputs of the settings panel. */
export interface SettingsPanelProps {
  /** The current look. */
  settings: PageLook;
  /** The look state's `updateSettings`, given only the changed fields. */
  onChange: (changes: Partial<PageLook>) => void;
  /** The look state's `resetSettings`. */
  onReset: () => void;
  /** Draws the key-sounds panel on the "Sound" tab; until it is given the tab stays empty. */
  soundPanel?: () => JSX.Element;
  /** The host's slot content, handed a `close` that shuts the panel. */
  extra?: Component<{ close: () => void }>;
  onClose: () => void;
}

type SettingsTab = 'page' | 'sound';

const labelStyle: JSX.CSSProperties = { 'font-size': '13px', color: '#c8c8ca' };

const rowStyle: JSX.CSSProperties = {
  display: 'flex',
  'align-items': 'center',
  'justify-content': 'space-between',
  gap: '12px',
  'min-height': '28px',
  padding: '9px 0',
};

const numberStyle: JSX.CSSProperties = { ...labelStyle, 'min-width': '22px', 'text-align': 'right', 'font-variant-numeric': 'tabular-nums' };

const colourRows: readonly { label: string; field: 'bg' | 'paper' | 'text' | 'sel'; title?: string }[] = [
  { label: 'Backdrop', field: 'bg' },
  { label: 'Paper', field: 'paper' },
  { label: 'Text', field: 'text' },
  { label: 'Selection', field: 'sel', title: 'The caret, the wash behind selected text, and the outline around a two-column section' },
];

const Row: Component<{ label: string; title?: string; children: JSX.Element }> = (props) => (
  <div style={rowStyle} title={props.title}>
    <span style={labelStyle}>{props.label}</span>
    <span style={{ display: 'flex', 'align-items': 'center', gap: '8px' }}>{props.children}</span>
  </div>
);

const Slider: Component<{ min: number; max: number; value: number; onValue: (value: number) => void }> = (props) => (
  <>
    <input
      type="range"
      min={props.min}
      max={props.max}
      step={1}
      value={props.value}
      style={{ 'accent-color': accentColour, width: '130px' }}
      onInput={(event) => props.onValue(Number(event.currentTarget.value))}
    />
    <span style={numberStyle}>{props.value}</span>
  </>
);

/**
 * Controls that need the focus to work; a press anywhere else on the panel
 * leaves the focus in the writing surface.
 */
const takesFocus = (target: EventTarget | null) =>
  target instanceof Element && target.closest('select, option, input') !== null;

/**
 * The settings panel above the bar's settings button: the look of the
 * writing surface on the "Page" tab, the key sounds on the "Sound" tab, and
 * the host's slot under both. Every change goes out at once; there is no
 * Apply. It opens on "Page" each time it is created.
 */
export const SettingsPanel: Component<SettingsPanelProps> = (props) => {
  const [tab, setTab] = createSignal<SettingsTab>('page');
  let fontList: HTMLSelectElement | undefined;
  // Set after the options exist, so the list shows the current font.
  createEffect(() => {
    const font = props.settings.font;
    if (fontList && tab() === 'page') fontList.value = font;
  });

  const TabButton: Component<{ id: SettingsTab; label: string }> = (tabProps) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab() === tabProps.id}
      onClick={() => setTab(tabProps.id)}
      style={{
        flex: '1',
        'font-size': '12px',
        padding: '5px 10px',
        'border-radius': '8px',
        color: tab() === tabProps.id ? '#ffffff' : '#9a9a9c',
        background: tab() === tabProps.id ? 'rgba(255,255,255,0.12)' : 'transparent',
      }}
    >
      {tabProps.label}
    </button>
  );

  return (
    <div
      data-testid="script-settings-panel"
      onMouseDown={(event) => {
        if (!takesFocus(event.target)) event.preventDefault();
      }}
      style={barMenuPanelStyle(288, {
        padding: '14px 16px',
        'max-height': 'calc(100vh - 90px)',
        'overflow-y': 'auto',
        color: '#ffffff',
      })}
    >
      <div role="tablist" style={{ display: 'flex', gap: '4px', 'margin-bottom': '6px' }}>
        <TabButton id="page" label="Page" />
        <TabButton id="sound" label="Sound" />
      </div>
      <Show when={tab() === 'page'} fallback={props.soundPanel?.()}>
        <Row label="Font">
          <select
            ref={fontList}
            aria-label="Font"
            style={{ 'min-width': '150px', background: '#2b2b2e', color: '#ffffff', 'border-radius': '6px', padding: '3px 6px' }}
            onChange={(event) => props.onChange({ font: event.currentTarget.value })}
          >
            <For each={editorFonts}>
              {(font) => (
                <option value={font.id}>{font.label}</option>
              )}
            </For>
          </select>
        </Row>
        <Row label="Size">
          <Slider min={11} max={28} value={props.settings.size} onValue={(size) => props.onChange({ size })} />
        </Row>
        <label
          style={{ ...rowStyle, cursor: 'pointer' }}
          title="Print the scene number in both margins beside each scene heading"
        >
          <span style={labelStyle}>Scene numbers</span>
          <input
            type="checkbox"
            checked={props.settings.sceneNumbers}
            style={{ 'accent-color': accentColour }}
            onChange={(event) => props.onChange({ sceneNumbers: event.currentTarget.checked })}
          />
        </label>
        <Row label="Page gap" title="Backdrop showing between pages — 0 runs them together as one continuous page">
          <Slider min={0} max={50} value={props.settings.pageGap} onValue={(pageGap) => props.onChange({ pageGap })} />
        </Row>
        <For each={colourRows}>
          {(row) => (
            <Row label={row.label} title={row.title}>
              <input
                type="color"
                aria-label={row.label}
                {...{ [keepsOpenOnBlurAttribute]: '' }}
                value={props.settings[row.field]}
                style={{ width: '38px', height: '24px', padding: '0', background: 'transparent', cursor: 'pointer' }}
                onInput={(event) => props.onChange({ [row.field]: event.currentTarget.value } as Partial<PageLook>)}
              />
            </Row>
          )}
        </For>
        <button
          type="button"
          onClick={() => props.onReset()}
          style={{
            width: '100%',
            'margin-top': '8px',
            padding: '7px 12px',
            'font-size': '13px',
            color: '#e8e8ea',
            border: '1px solid rgba(255,255,255,0.15)',
            'border-radius': '8px',
          }}
        >
          Reset
        </button>
      </Show>
      <Show when={props.extra}>
        {(Extra) => (
          <div
            data-testid="tessa-settings-extra"
            style={{ 'margin-top': '14px', 'border-top': '1px solid rgba(255,255,255,0.12)', 'padding-top': '12px' }}
          >
            <Dynamic component={Extra()} close={() => props.onClose()} />
          </div>
        )}
      </Show>
    </div>
  );
};
