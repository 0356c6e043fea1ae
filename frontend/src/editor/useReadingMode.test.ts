// @vitest-environment happy-dom
import { createRoot, createSignal } from 'solid-js';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { ElementPosition } from '../model/elements';
import { createEditorSession } from './editorSession';
import type { ReadingState } from './editorTypes';
import { useFormatBarState } from './formatBarState';
import { useReadingMode } from './useReadingMode';

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

/** Reading mode over a real session and bar state, with the host's flag in a signal. */
function setup(initial: Partial<ReadingState> = {}, onPrint?: () => void) {
  vi.useFakeTimers();
  const events: string[] = [];
  const input = document.createElement('textarea');
  const scrollBox = document.createElement('div');
  scrollBox.tabIndex = -1;
  document.body.append(input, scrollBox);
  const [on, setOn] = createSignal(initial.on ?? false);
  const reading = (): ReadingState => ({ on: on(), locked: initial.locked ?? false, toggle: () => events.push('toggle') });
  let dispose!: () => void;
  const made = createRoot((disposeRoot) => {
    dispose = disposeRoot;
    const session = createEditorSession({
      content: 'INT. HALL - DAY\n\nA lamp.\n',
      onChange: () => () => events.push('report'),
      setTimeout: () => 0,
      clearTimeout: () => {},
    });
    const bar = useFormatBarState({ barHeight: () => 60, cell: createSignal });
    const mode = useReadingMode({
      reading,
      session,
      bar,
      input: () => input,
      scrollBox: () => scrollBox,
      onPrint: () => onPrint,
      openFind: () => events.push('find'),
    });
    return { session, bar, mode };
  });
  const key = (key: string, mods: { ctrlKey?: boolean; metaKey?: boolean } = {}) => {
    const event = new KeyboardEvent('keydown', { key, cancelable: true, ...mods });
    made.mode.keyDown(event);
    return event.defaultPrevented;
  };
  const pressAt = (detail: number, x = 10, y = 10) => {
    const event = new MouseEvent('mousedown', { detail, clientX: x, clientY: y, cancelable: true });
    made.mode.sheetPress(event);
    return event;
  };
  return { ...made, events, input, scrollBox, setOn, key, pressAt, dispose };
}

describe('edit attempts', () => {
  test('a typed key shows the hint for 2.5 s, a second key 2 s later keeps it 2.5 s from that key', () => {
    const { bar, key } = setup({ on: true });
    expect(key('x')).toBe(false);
    expect(bar.editHint()).toBe(true);
    vi.advanceTimersByTime(2000);
    key('y');
    vi.advanceTimersByTime(2400);
    expect(bar.editHint()).toBe(true);
    vi.advanceTimersByTime(100);
    expect(bar.editHint()).toBe(false);
  });

  test.each([' ', 'ArrowDown', 'PageDown', 'End'])('%j scrolls and shows no hint', (name) => {
    const { bar, key } = setup({ on: true });
    expect(key(name)).toBe(false);
    expect(bar.editHint()).toBe(false);
  });

  test('Ctrl+A shows the hint and selects nothing; Ctrl+F opens find', () => {
    const { bar, key, session, events } = setup({ on: true });
    expect(key('a', { ctrlKey: true })).toBe(true);
    expect(bar.editHint()).toBe(true);
    expect(session.cursor().hasSelection).toBe(false);
    expect(key('f', { metaKey: true })).toBe(true);
    expect(events).toEqual(['find']);
  });

  test('Ctrl+P sends the pending report, then prints; without a host print it is left alone', () => {
    const printed: string[] = [];
    const withPrint = setup({ on: true }, () => printed.push('print'));
    withPrint.session.scheduleChangeReport();
    expect(withPrint.key('p', { ctrlKey: true })).toBe(true);
    expect([...withPrint.events, ...printed]).toEqual(['report', 'print']);
    expect(setup({ on: true }).key('p', { ctrlKey: true })).toBe(false);
  });

  test('a locked script never shows the hint', () => {
    const { bar, key, pressAt } = setup({ on: true, locked: true });
    key('x');
    key('z', { ctrlKey: true });
    pressAt(2);
    expect(bar.editHint()).toBe(false);
  });

  test('no attempt counts outside reading mode', () => {
    const { bar, mode } = setup({ on: false });
    mode.noteEditAttempt();
    expect(bar.editHint()).toBe(false);
  });
});

describe('presses', () => {
  test('a double press is an attempt; no caret moves and the scroll box takes the focus', () => {
    const { bar, pressAt, session, scrollBox } = setup({ on: true });
    const event = pressAt(2);
    expect(event.defaultPrevented).toBe(true);
    expect(bar.editHint()).toBe(true);
    expect(document.activeElement).toBe(scrollBox);
    expect(session.cursor().caret).toEqual(new ElementPosition(0, 0));
  });

  test('a drag of 5 px shows nothing; one of 6 px shows the hint once', () => {
    const { bar, pressAt } = setup({ on: true });
    const flash = vi.spyOn(bar, 'flashEditHint');
    pressAt(1, 100, 100);
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 100, clientY: 105 }));
    expect(flash).not.toHaveBeenCalled();
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 100, clientY: 106 }));
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 100, clientY: 140 }));
    expect(flash).toHaveBeenCalledTimes(1);
  });

  test('unmounting ends a running watch', () => {
    const { bar, pressAt, dispose } = setup({ on: true });
    const flash = vi.spyOn(bar, 'flashEditHint');
    pressAt(1, 0, 0);
    dispose();
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 50, clientY: 50 }));
    expect(flash).not.toHaveBeenCalled();
  });
});

describe('changes of the mode', () => {
  test('turning reading on collapses the selection, closes the title page and focuses the scroll box', () => {
    const { session, bar, setOn, input, scrollBox } = setup({ on: false });
    input.focus();
    session.applyCaretMove((c) => c.selectAll());
    bar.toggleTitlePage(true);
    setOn(true);
    expect(session.cursor().hasSelection).toBe(false);
    expect(bar.showTitlePage()).toBe(false);
    expect(document.activeElement).toBe(scrollBox);
  });

  test('turning reading off hides the hint and leaves the focus where it is', () => {
    const { bar, setOn, key, scrollBox } = setup({ on: false });
    setOn(true);
    key('x');
    setOn(false);
    expect(bar.editHint()).toBe(false);
    expect(document.activeElement).toBe(scrollBox);
  });

  test('an editor mounted in reading mode changes nothing at mount', () => {
    const { bar } = setup({ on: true });
    expect(document.activeElement).toBe(document.body);
    expect(bar.showTitlePage()).toBe(false);
  });

  test('the reading button reports before it asks the host to toggle', () => {
    const { mode, session, events } = setup({ on: false });
    session.scheduleChangeReport();
    mode.toggle();
    expect(events).toEqual(['report', 'toggle']);
  });
});
