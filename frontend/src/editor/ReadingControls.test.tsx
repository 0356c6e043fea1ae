// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createSignal } from 'solid-js';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { makeElement, type ScriptElement } from '../model/elements';
import { useFormatBarState } from './formatBarState';
import { ReadingControls } from './ReadingControls';

afterEach(cleanup);

const cues = (...names: string[]): ScriptElement[] => names.flatMap((name) => [makeElement('character', name), makeElement('dialogue', 'Yes.')]);

function renderControls(props: { on?: boolean; locked?: boolean; elements?: ScriptElement[] } = {}) {
  const bar = useFormatBarState({ barHeight: () => 60, cell: createSignal });
  const onToggle = vi.fn();
  const view = render(() => (
    <ReadingControls on={props.on ?? false} locked={props.locked ?? false} onToggle={onToggle} bar={bar} elements={props.elements ?? []} />
  ));
  return { ...view, bar, onToggle };
}

describe('reading button', () => {
  test.each([
    [false, 'Read without a keyboard or caret. Nothing is saved while reading.', 'Read', 'false'],
    [true, 'Edit the script', 'Edit', 'true'],
  ])('reading %s: titled %j, labelled %j', (on, title, label, attribute) => {
    const { onToggle } = renderControls({ on });
    const button = screen.getByTestId('script-reading');
    expect([button.title, button.getAttribute('aria-label'), button.dataset.reading]).toEqual([title, label, attribute]);
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    button.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    fireEvent.click(button);
    expect(onToggle).toHaveBeenCalledTimes(1);
  });

  test('the hint bubble stands over the button while the hint is up', () => {
    const { bar } = renderControls({ on: true });
    expect(screen.queryByTestId('script-edit-hint')).toBeNull();
    bar.flashEditHint();
    const hint = screen.getByTestId('script-edit-hint');
    expect([hint.getAttribute('role'), hint.textContent]).toEqual(['status', 'Click to edit']);
    expect(screen.getByTestId('script-reading').style.background.replace(/\s/g, '')).toBe('rgba(212,42,2,0.35)');
    bar.hideEditHint();
  });

  test('a locked script shows "View only" and no reading button', () => {
    renderControls({ on: true, locked: true });
    expect(screen.queryByTestId('script-reading')).toBeNull();
    expect(screen.getByTestId('script-view-only').title).toBe('You can read this script but not change it');
  });
});

describe('part reading', () => {
  test('the part button is there only while reading', () => {
    renderControls({ on: false });
    expect(screen.queryByTestId('script-part')).toBeNull();
  });

  test('lists the speaking parts, most cues first, and choosing one closes the menu and names it', () => {
    const { container, bar } = renderControls({ on: true, elements: cues('BEA', 'ANNA', 'ANNA (V.O.)', 'Bea', 'ANNA') });
    fireEvent.click(screen.getByTestId('script-part'));
    const menu = screen.getByTestId('script-part-menu');
    expect([...menu.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['No part', 'ANNA', 'BEA']);
    fireEvent.click(container.querySelector('[data-part-choice="BEA"]')!);
    expect(bar.part()).toBe('BEA');
    expect(screen.queryByTestId('script-part-menu')).toBeNull();
    const button = screen.getByTestId('script-part');
    expect([button.getAttribute('aria-label'), button.textContent]).toEqual(['Reading BEA', 'BEA']);
  });

  test('the chosen part, or "No part", is the marked entry', () => {
    const { container, bar } = renderControls({ on: true, elements: cues('ANNA') });
    fireEvent.click(screen.getByTestId('script-part'));
    const marked = () =>
      [...container.querySelectorAll<HTMLElement>('[data-testid="script-part-menu"] button')]
        .filter((b) => b.style.background !== 'transparent')
        .map((b) => b.textContent);
    expect(marked()).toEqual(['No part']);
    bar.pickPart('ANNA');
    bar.togglePart();
    expect(marked()).toEqual(['ANNA']);
  });

  test('a script without cues offers only "No part" and "No speaking parts yet"', () => {
    renderControls({ on: true, elements: [makeElement('action', 'Rain.')] });
    fireEvent.click(screen.getByTestId('script-part'));
    expect(screen.getByText('No speaking parts yet')).toBeTruthy();
    expect(screen.getByTestId('script-part').getAttribute('aria-label')).toBe('Read a part');
  });
});
