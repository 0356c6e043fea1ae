// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createSignal } from 'solid-js';
import { afterEach, describe, expect, it } from 'vitest';
import { defaultKeySounds, editActive, saveAsNew, selectTheme, type KeySoundSettings } from './keySoundSettings';
import { KeySoundsPanel } from './KeySoundsPanel';
import type { StrikeKind } from './strikeContext';

function panelWith(start: KeySoundSettings) {
  const [settings, setSettings] = createSignal(start);
  const changes: KeySoundSettings[] = [];
  const previews: StrikeKind[] = [];
  render(() => (
    <KeySoundsPanel
      settings={settings()}
      onChange={(next) => {
        changes.push(next);
        setSettings(next);
      }}
      onPreview={(kind) => previews.push(kind)}
    />
  ));
  const button = (name: string) => screen.queryByRole('button', { name });
  return { settings, changes, previews, button };
}

const withSaved = (n: number) => {
  let s = defaultKeySounds;
  for (let i = 0; i < n; i++) s = saveAsNew(s, `Sound ${i}`, `id-${i}`);
  return s;
};

describe('KeySoundsPanel', () => {
  afterEach(cleanup);

  it('previews a letter when a sound is chosen, not when a machine is', () => {
    const { settings, previews } = panelWith(defaultKeySounds);
    fireEvent.change(screen.getByLabelText('Sound'), { target: { value: 'soft' } });
    expect(settings().activeId).toBe('soft');
    expect(previews).toEqual(['char']);
    fireEvent.change(screen.getByLabelText('Machine'), { target: { value: 'electric' } });
    expect(settings().active.voice).toBe('electric');
    expect(previews).toEqual(['char']);
  });

  it('changes a slider continuously as a number and previews once when it is let go', () => {
    const { settings, changes, previews } = panelWith(defaultKeySounds);
    const volume = screen.getByLabelText('Volume') as HTMLInputElement;
    for (const value of ['0.5', '0.4', '0.35']) fireEvent.input(volume, { target: { value } });
    expect(changes.map((s) => s.active.volume)).toEqual([0.5, 0.4, 0.35]);
    expect(previews).toEqual([]);
    fireEvent.change(volume);
    expect(previews).toEqual(['char']);
    expect(screen.getByText('35')).toBeTruthy();
    expect(typeof settings().active.volume).toBe('number');
  });

  it('offers a built-in no renaming or deleting, and after an edit its marker, revert and saving', () => {
    const { button } = panelWith(defaultKeySounds);
    expect([button('Rename'), button('Delete sound'), button('Save as new sound'), screen.queryByText('Edited')]).toEqual([
      null,
      null,
      null,
      null,
    ]);
    fireEvent.input(screen.getByLabelText('Weight'), { target: { value: '2' } });
    expect(screen.queryByText('Edited')).toBeTruthy();
    fireEvent.click(button('Revert')!);
    expect(screen.queryByText('Edited')).toBeNull();
  });

  it('offers one\'s own sound renaming, deleting and saving, but no saving past 24', () => {
    const own = panelWith(withSaved(1));
    expect([own.button('Rename'), own.button('Delete sound'), own.button('Save as new sound')].every(Boolean)).toBe(true);
    fireEvent.click(own.button('Delete sound')!);
    expect(own.settings().saved).toEqual([]);
    cleanup();
    const full = panelWith(withSaved(24));
    expect(full.button('Rename')).toBeTruthy();
    expect(full.button('Save as new sound')).toBeNull();
  });

  it('saves a new sound under the name typed, "Untitled sound" when it is empty', () => {
    const { settings, button } = panelWith(editActive(selectTheme(defaultKeySounds, 'electric'), { snap: 0.5 }));
    fireEvent.click(button('Save as new sound')!);
    const field = screen.getByLabelText('Sound name') as HTMLInputElement;
    expect(field.value).toBe('My loud electric');
    fireEvent.input(field, { target: { value: '   ' } });
    fireEvent.click(button('Save')!);
    expect(settings().saved.map((t) => [t.name, t.snap])).toEqual([['Untitled sound', 0.5]]);
    expect(screen.queryByLabelText('Sound name')).toBeNull();
    fireEvent.click(button('Rename')!);
    fireEvent.input(screen.getByLabelText('Sound name'), { target: { value: 'Platen' } });
    fireEvent.click(button('Cancel')!);
    expect(settings().active.name).toBe('Untitled sound');
  });

  it('shows the motor hum only for the electric machine and "Your sounds" only with saved sounds', () => {
    const { settings } = panelWith(defaultKeySounds);
    expect(screen.queryByLabelText('Motor hum')).toBeNull();
    expect(document.querySelector('optgroup[label="Your sounds"]')).toBeNull();
    fireEvent.change(screen.getByLabelText('Machine'), { target: { value: 'electric' } });
    expect(screen.queryByLabelText('Motor hum')).toBeTruthy();
    expect(settings().active.voice).toBe('electric');
    cleanup();
    panelWith(withSaved(2));
    expect(document.querySelectorAll('optgroup[label="Your sounds"] option')).toHaveLength(2);
  });

  it('hides everything but the switch while the sounds are off, and previews each kind', () => {
    const { previews } = panelWith(defaultKeySounds);
    for (const label of ['Letter', 'Space', 'Delete', 'Return', 'Bell']) fireEvent.click(screen.getByRole('button', { name: label }));
    expect(previews).toEqual(['char', 'space', 'backspace', 'return', 'bell']);
    fireEvent.click(screen.getByLabelText('Key sounds'));
    expect(screen.queryByLabelText('Sound')).toBeNull();
    expect(screen.getByTestId('key-sounds-panel')).toBeTruthy();
  });
});
