import { createEffect, createSignal, For, Show, type Component, type JSX } from 'solid-js';
import {
  builtInThemes,
  deleteSaved,
  editActive,
  isBuiltInTheme,
  isEdited,
  maxSavedSounds,
  renameSaved,
  revertActive,
  saveAsNew,
  selectTheme,
  themeRanges,
  withEnabled,
  type KeySoundSettings,
  type KeySoundStage,
  type KeySoundTheme,
  type ThemeNumberField,
} from './keySoundSettings';
import type { StrikeKind } from './strikeContext';

/** What the panel is given: the settings, their owner's change, and the player's preview. */
export interface KeySoundsPanelProps {
  readonly settings: KeySoundSettings;
  readonly onChange: (settings: KeySoundSettings) => void;
  readonly onPreview: (kind: StrikeKind) => void;
}

type NameForm = { readonly mode: 'new' | 'rename'; readonly value: string };

const percent = (v: number) => String(Math.round(v * 100));
const times = (v: number) => `${v.toFixed(1)}×`;

const sliders: readonly { label: string; field: ThemeNumberField; step: number; shown: (v: number) => string; title: string }[] = [
  { label: 'Volume', field: 'volume', step: 0.01, shown: percent, title: 'How loud the keys are' },
  {
    label: 'Variation',
    field: 'variation',
    step: 0.05,
    shown: times,
    title: 'How much each strike differs from the last in timing, pitch and force',
  },
  { label: 'Weight', field: 'weight', step: 0.05, shown: times, title: 'The low knock of the machine under each key' },
  { label: 'Snap', field: 'snap', step: 0.05, shown: times, title: 'The crack of type hitting paper' },
  { label: 'Room', field: 'room', step: 0.01, shown: percent, title: 'The echo of the room the machine sits in' },
];

const stages: readonly { value: KeySoundStage; label: string }[] = [
  { value: 'auto', label: 'Auto' },
  { value: '3d', label: '3D, for headphones' },
  { value: 'stereo', label: 'Stereo' },
];

const previews: readonly { kind: StrikeKind; label: string }[] = [
  { kind: 'char', label: 'Letter' },
  { kind: 'space', label: 'Space' },
  { kind: 'backspace', label: 'Delete' },
  { kind: 'return', label: 'Return' },
  { kind: 'bell', label: 'Bell' },
];

const switches: readonly { field: 'keyUps' | 'marginBell' | 'motorHum'; label: string; title: string }[] = [
  { field: 'keyUps', label: 'Key-up sounds', title: 'A sound as each key comes back up. The manual\u2019s carriage steps then either way.' },
  { field: 'marginBell', label: 'Margin bell', title: 'The bell seven spaces before the right margin' },
  { field: 'motorHum', label: 'Motor hum', title: 'The motor hums while you type and fades when you stop' },
];

const border = '1px solid rgba(255,255,255,0.15)';
const labelStyle: JSX.CSSProperties = { 'font-size': '13px', color: '#c8c8ca' };
const rowStyle: JSX.CSSProperties = {
  display: 'flex',
  'align-items': 'center',
  'justify-content': 'space-between',
  gap: '10px',
  'min-height': '28px',
  margin: '7px 0',
};
const fieldStyle: JSX.CSSProperties = {
  'font-size': '13px',
  color: '#ffffff',
  background: '#2b2b2e',
  border,
  'border-radius': '6px',
  padding: '3px 6px',
  'max-width': '160px',
};
const buttonStyle: JSX.CSSProperties = {
  'font-size': '12px',
  color: '#c8c8ca',
  background: 'transparent',
  border,
  'border-radius': '6px',
  padding: '3px 8px',
  cursor: 'pointer',
};
const checkboxStyle: JSX.CSSProperties = { width: '17px', height: '17px', margin: '0' };

/** A fresh id for a saved sound. */
export function newSoundId(): string {
  const crypto = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (typeof crypto?.randomUUID === 'function') return crypto.randomUUID();
  return `ks-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
}

const Row: Component<{ label: string; title?: string; children: JSX.Element }> = (props) => (
  <label style={rowStyle} title={props.title}>
    <span style={labelStyle}>{props.label}</span>
    {props.children}
  </label>
);

/** The builtin sound of a voice. */
const builtInOf = (theme: KeySoundTheme) => builtInThemes.find((t) => t.voice === theme.voice) ?? builtInThemes[0];

/**
 * The key sounds' page of the settings panel: on and off, the sound, its
 * machine, stage, sliders and switches, saving, renaming and deleting one's
 * own sounds, and preview strikes. It keeps no settings: every change is
 * handed to `onChange`.
 */
export const KeySoundsPanel: Component<KeySoundsPanelProps> = (props) => {
  const [form, setForm] = createSignal<NameForm | undefined>();
  const change = (next: KeySoundSettings) => props.onChange(next);
  const edit = (changes: Partial<KeySoundTheme>) => change(editActive(props.settings, changes));
  const active = () => props.settings.active;
  const own = () => !isBuiltInTheme(props.settings.activeId);
  const edited = () => isEdited(props.settings);

  let soundList: HTMLSelectElement | undefined;
  let machineList: HTMLSelectElement | undefined;
  let stageList: HTMLSelectElement | undefined;
  // Set after the options exist, so the lists show the current choices.
  createEffect(() => {
    const { activeId, active: theme, saved } = props.settings;
    void saved.length;
    if (soundList) soundList.value = activeId;
    if (machineList) machineList.value = theme.voice;
    if (stageList) stageList.value = theme.stage;
  });

  const submit = (event: Event) => {
    event.preventDefault();
    const open = form();
    if (!open) return;
    change(
      open.mode === 'new'
        ? saveAsNew(props.settings, open.value, newSoundId())
        : renameSaved(props.settings, props.settings.activeId, open.value),
    );
    setForm(undefined);
  };

  return (
    <div data-testid="key-sounds-panel">
      <Row label="Key sounds">
        <input
          type="checkbox"
          style={checkboxStyle}
          checked={props.settings.enabled}
          onChange={(event) => change(withEnabled(props.settings, event.currentTarget.checked))}
        />
      </Row>
      <Show when={props.settings.enabled}>
        <Row label="Sound">
          <select
            ref={soundList}
            aria-label="Sound"
            style={fieldStyle}
            onChange={(event) => {
              change(selectTheme(props.settings, event.currentTarget.value));
              props.onPreview('char');
            }}
          >
            <optgroup label="Machines">
              <For each={builtInThemes}>{(t) => <option value={t.id}>{t.name}</option>}</For>
            </optgroup>
            <Show when={props.settings.saved.length > 0}>
              <optgroup label="Your sounds">
                <For each={props.settings.saved}>{(t) => <option value={t.id}>{t.name}</option>}</For>
              </optgroup>
            </Show>
          </select>
        </Row>
        <Show
          when={form()}
          fallback={
            <div style={{ display: 'flex', 'flex-wrap': 'wrap', 'justify-content': 'flex-end', 'align-items': 'center', gap: '6px', margin: '7px 0' }}>
              <Show when={edited()}>
                <span style={{ ...labelStyle, color: '#e8a23a', 'margin-right': 'auto' }}>Edited</span>
                <button type="button" style={buttonStyle} onClick={() => change(revertActive(props.settings))}>
                  Revert
                </button>
              </Show>
              <Show when={own()}>
                <button type="button" style={buttonStyle} onClick={() => setForm({ mode: 'rename', value: active().name })}>
                  Rename
                </button>
                <button type="button" style={buttonStyle} onClick={() => change(deleteSaved(props.settings, props.settings.activeId))}>
                  Delete sound
                </button>
              </Show>
              <Show when={props.settings.saved.length < maxSavedSounds && (edited() || own())}>
                <button
                  type="button"
                  style={buttonStyle}
                  onClick={() => setForm({ mode: 'new', value: `My ${builtInOf(active()).name.toLowerCase()}` })}
                >
                  Save as new sound
                </button>
              </Show>
            </div>
          }
        >
          {(open) => (
            <form style={{ display: 'flex', gap: '6px', margin: '7px 0' }} onSubmit={submit}>
              <input
                ref={(field) => queueMicrotask(() => field.select())}
                aria-label="Sound name"
                maxLength={40}
                value={open().value}
                style={{ ...fieldStyle, flex: '1', 'max-width': 'none', 'min-width': '0' }}
                onInput={(event) => setForm({ ...open(), value: event.currentTarget.value })}
              />
              <button type="submit" style={buttonStyle}>
                Save
              </button>
              <button type="button" style={buttonStyle} onClick={() => setForm(undefined)}>
                Cancel
              </button>
            </form>
          )}
        </Show>
        <Row label="Machine">
          <select ref={machineList} aria-label="Machine" style={fieldStyle} onChange={(event) => edit({ voice: event.currentTarget.value as KeySoundTheme['voice'] })}>
            <For each={builtInThemes}>{(t) => <option value={t.voice}>{t.name}</option>}</For>
          </select>
        </Row>
        <Row
          label="Stage"
          title="3D puts each key where it sits on the desk in front of you, for headphones. Auto plays 3D here: a browser cannot tell headphones from speakers."
        >
          <select
            ref={stageList}
            aria-label="Stage"
            style={fieldStyle}
            onChange={(event) => {
              edit({ stage: event.currentTarget.value as KeySoundStage });
              props.onPreview('char');
            }}
          >
            <For each={stages}>{(s) => <option value={s.value}>{s.label}</option>}</For>
          </select>
        </Row>
        <For each={sliders}>
          {(slider) => (
            <Row label={slider.label} title={slider.title}>
              <span style={{ display: 'flex', 'align-items': 'center', gap: '8px' }}>
                <input
                  type="range"
                  aria-label={slider.label}
                  min={themeRanges[slider.field][0]}
                  max={themeRanges[slider.field][1]}
                  step={slider.step}
                  value={active()[slider.field]}
                  style={{ width: '110px', 'accent-color': '#d42a02' }}
                  onInput={(event) => edit({ [slider.field]: Number(event.currentTarget.value) })}
                  onChange={() => props.onPreview('char')}
                />
                <span style={{ ...labelStyle, width: '34px', 'text-align': 'right', 'font-variant-numeric': 'tabular-nums' }}>
                  {slider.shown(active()[slider.field])}
                </span>
              </span>
            </Row>
          )}
        </For>
        <For each={switches}>
          {(s) => (
            <Show when={s.field !== 'motorHum' || active().voice === 'electric'}>
              <Row label={s.label} title={s.title}>
                <input
                  type="checkbox"
                  style={{ ...checkboxStyle, 'accent-color': '#d42a02' }}
                  checked={active()[s.field]}
                  onChange={(event) => edit({ [s.field]: event.currentTarget.checked })}
                />
              </Row>
            </Show>
          )}
        </For>
        <div style={{ display: 'flex', 'flex-wrap': 'wrap', gap: '5px', 'margin-top': '10px' }}>
          <For each={previews}>
            {(p) => (
              <button type="button" style={{ ...buttonStyle, flex: '1' }} onClick={() => props.onPreview(p.kind)}>
                {p.label}
              </button>
            )}
          </For>
        </div>
      </Show>
    </div>
  );
};
