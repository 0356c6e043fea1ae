// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { afterEach, expect, test } from 'vitest';
import { importPastedText } from '../files/importScript';
import type { EditorServices, KeySoundPlayer } from './editorTypes';
import { ScriptEditorWith } from './ScriptEditor';

afterEach(cleanup);

const recorder = (calls: string[], name: string): KeySoundPlayer => ({
  keyDown: (key) => calls.push(`${name} keyDown ${key}`),
  keyUp: (id) => calls.push(`${name} keyUp ${id}`),
  typed: (kind, text) => calls.push(`${name} typed ${kind} ${text}`),
  releaseAll: () => calls.push(`${name} releaseAll`),
});

test('an editor given key sounds plays their player and shows their panel on the "Sound" tab', () => {
  const calls: string[] = [];
  let made = 0;
  const services: EditorServices = {
    player: recorder(calls, 'fallback'),
    keySounds: () => {
      made++;
      return { player: recorder(calls, 'sounds'), panel: () => <div data-testid="sounds-panel" /> };
    },
    importPaste: importPastedText,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  };
  const result = render(() => <ScriptEditorWith content={'INT. HALL - DAY\n\nShe waits.'} services={services} />);
  const input = result.container.querySelector('[data-testid="editor-input"]') as HTMLTextAreaElement;
  input.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA', bubbles: true, cancelable: true }));
  input.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertText', data: 'a', bubbles: true, cancelable: true }));
  input.dispatchEvent(new KeyboardEvent('keyup', { key: 'a', code: 'KeyA', bubbles: true }));
  expect(calls).toEqual(['sounds keyDown a', 'sounds typed char a', 'sounds keyUp KeyA']);
  fireEvent.click(screen.getByTestId('script-settings'));
  expect(screen.queryByTestId('sounds-panel')).toBeNull();
  fireEvent.click(screen.getByRole('tab', { name: 'Sound' }));
  expect(screen.getByTestId('sounds-panel')).toBeTruthy();
  expect(made).toBe(1);
});
