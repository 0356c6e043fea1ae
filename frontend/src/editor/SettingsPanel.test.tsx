// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createSignal, Show } from 'solid-js';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { windowBlurKeepsMenus } from './focusOwner';
import { defaultPageLook, editorFonts, loadPageLook, makePageLookState, pageLookStorageKey } from './lookSettings';
import { SettingsPanel } from './SettingsPanel';

beforeEach(() => localStorage.clear());
afterEach(cleanup);

/** The panel over a real look state that stores into the page's local storage. */
function renderPanel(extra?: Parameters<typeof SettingsPanel>[0]['extra']) {
  const measured = vi.fn(() => ({ wide: 9, thin: 9 }));
  const look = makePageLookState({ measureRulers: measured, cell: createSignal, microtask: (run) => run() });
  look.mount();
  const onClose = vi.fn();
  const view = render(() => (
    <SettingsPanel settings={look.settings()} onChange={look.updateSettings} onReset={look.resetSettings} extra={extra} onClose={onClose} />
  ));
  const stored = () => JSON.parse(localStorage.getItem(pageLookStorageKey) ?? 'null');
  const slider = (index: number) => view.container.querySelectorAll<HTMLInputElement>('input[type="range"]')[index];
  return { ...view, look, stored, slider, measured, onClose };
}

describe('page tab', () => {
  test('dragging the size slider stores and re-measures every step', () => {
    const { look, stored, slider, measured } = renderPanel();
    measured.mockClear();
    for (const size of [16, 17, 18, 19, 20]) {
      fireEvent.input(slider(0), { target: { value: String(size) } });
      expect(stored().size).toBe(size);
    }
    expect(measured).toHaveBeenCalledTimes(5);
    expect(look.settings().size).toBe(20);
    expect(screen.getByText('20')).toBeTruthy();
    expect(loadPageLook().size).toBe(20);
  });

  test.each([
    ['font', (c: HTMLElement) => fireEvent.change(c.querySelector('select')!, { target: { value: editorFonts[2].id } }), editorFonts[2].id],
    ['pageGap', (c: HTMLElement) => fireEvent.input(c.querySelectorAll('input[type="range"]')[1], { target: { value: '50' } }), 50],
    ['sceneNumbers', () => fireEvent.click(screen.getByText('Scene numbers')), false],
    ['paper', () => fireEvent.input(screen.getByLabelText('Paper'), { target: { value: '#1a1a1a' } }), '#1a1a1a'],
    ['sel', () => fireEvent.input(screen.getByLabelText('Selection'), { target: { value: '#00ff00' } }), '#00ff00'],
  ] as const)('a change of %s is applied and stored at once', (field, act, value) => {
    const { container, look, stored } = renderPanel();
    act(container);
    expect(look.settings()[field]).toBe(value);
    expect(stored()[field]).toBe(value);
    expect(loadPageLook()[field]).toBe(value);
  });

  test('the fonts are listed in order and the current one is selected', () => {
    localStorage.setItem(pageLookStorageKey, JSON.stringify({ font: editorFonts[3].id }));
    const { container } = renderPanel();
    const options = [...container.querySelectorAll('option')];
    expect(options.map((o) => o.textContent)).toEqual(['Courier Prime', 'Courier New', 'Special Elite', 'System Mono']);
    expect(container.querySelector('select')!.value).toBe(editorFonts[3].id);
  });

  test('Reset stores the defaults', () => {
    localStorage.setItem(pageLookStorageKey, JSON.stringify({ size: 22, pageGap: 30, sceneNumbers: false, bg: '#000000', font: editorFonts[1].id }));
    const { look, stored } = renderPanel();
    fireEvent.click(screen.getByText('Reset'));
    expect(look.settings()).toEqual(defaultPageLook);
    expect(stored()).toEqual(defaultPageLook);
  });
});

describe('focus', () => {
  test.each([
    ['the Reset button', () => screen.getByText('Reset'), true],
    ['the Sound tab', () => screen.getByText('Sound'), true],
    ['the font list', () => document.querySelector('select')!, false],
    ['the size slider', () => document.querySelector('input[type="range"]')!, false],
    ['a colour picker', () => screen.getByLabelText('Text'), false],
  ])('a press on %s keeps the focus in the surface: %s', (_, target, kept) => {
    renderPanel();
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    target().dispatchEvent(press);
    expect(press.defaultPrevented).toBe(kept);
  });

  test('a colour picker keeps the panel open when its chooser takes the window focus', () => {
    renderPanel();
    expect(windowBlurKeepsMenus(screen.getByLabelText('Backdrop'))).toBe(true);
    expect(windowBlurKeepsMenus(document.querySelector('input[type="range"]'))).toBe(false);
  });
});

describe('tabs and slot', () => {
  test('the panel opens on "Page" every time it is created', () => {
    const [open, setOpen] = createSignal(true);
    const look = makePageLookState({ measureRulers: () => undefined, cell: createSignal });
    render(() => (
      <Show when={open()}>
        <SettingsPanel settings={look.settings()} onChange={look.updateSettings} onReset={look.resetSettings} onClose={() => setOpen(false)} />
      </Show>
    ));
    const selected = () => screen.getAllByRole('tab').filter((t) => t.getAttribute('aria-selected') === 'true').map((t) => t.textContent);
    expect(selected()).toEqual(['Page']);
    fireEvent.click(screen.getByText('Sound'));
    expect(selected()).toEqual(['Sound']);
    expect(screen.queryByText('Reset')).toBeNull();
    setOpen(false);
    setOpen(true);
    expect(selected()).toEqual(['Page']);
  });

  test('the host slot is drawn under both tabs and can close the panel', () => {
    const { onClose } = renderPanel((props) => (
      <button type="button" onClick={() => props.close()}>
        Send feedback
      </button>
    ));
    expect(screen.getByTestId('tessa-settings-extra')).toBeTruthy();
    fireEvent.click(screen.getByText('Sound'));
    fireEvent.click(screen.getByText('Send feedback'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test('without a slot there is no slot and no separating line', () => {
    renderPanel();
    expect(screen.queryByTestId('tessa-settings-extra')).toBeNull();
  });
});
