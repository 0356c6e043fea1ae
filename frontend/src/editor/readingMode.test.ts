import { describe, expect, test, vi } from 'vitest';
import { isEditAttemptKey, readingKeyAction, readingKeyPrevented, watchReadingDrag, type PointerTarget } from './readingMode';

const press = (key: string, mod = false) => ({ key, ctrlKey: mod, metaKey: false });
const cmd = (key: string) => ({ key, ctrlKey: false, metaKey: true });

describe('reading keys', () => {
  test.each([
    [press('x'), 'hint', false],
    [press('X'), 'hint', false],
    [press('é'), 'hint', false],
    [press('😀'), 'hint', false],
    [press('Enter'), 'hint', false],
    [press('backspace'), 'hint', false],
    [press('Delete'), 'hint', false],
    [press(' '), undefined, false],
    [press('ArrowDown'), undefined, false],
    [press('PageDown'), undefined, false],
    [press('Home'), undefined, false],
    [press('Tab'), undefined, false],
    [press('Escape'), undefined, false],
    [press('a', true), 'hint', true],
    [cmd('V'), 'hint', true],
    [press('x', true), 'hint', true],
    [press('z', true), 'hint', true],
    [press('c', true), undefined, false],
    [press('f', true), 'find', true],
    [cmd('F'), 'find', true],
    [press('p', true), 'print', true],
  ] as const)('%j is %s (prevented: %s)', (key, action, prevented) => {
    expect(readingKeyAction(key, true)).toBe(action);
    expect(readingKeyPrevented(key, readingKeyAction(key, true))).toBe(prevented);
  });

  test('Ctrl/Cmd+P without a host print is left to the platform', () => {
    expect(readingKeyAction(press('p', true), false)).toBeUndefined();
  });

  test('plain attempt keys are the edit attempts of the key table', () => {
    expect(['x', 'Enter', ' ', 'Shift', 'F5'].map((key) => isEditAttemptKey(press(key)))).toEqual([true, true, false, false, false]);
  });
});

/** A window stand-in that the test moves the mouse on. */
function pointerWindow() {
  const listeners = new Map<string, Set<(event: MouseEvent) => void>>();
  const target: PointerTarget = {
    addEventListener: (type, listener) => void (listeners.get(type) ?? listeners.set(type, new Set()).get(type)!).add(listener),
    removeEventListener: (type, listener) => void listeners.get(type)?.delete(listener),
  };
  const fire = (type: 'mousemove' | 'mouseup', clientX = 0, clientY = 0) =>
    [...(listeners.get(type) ?? [])].forEach((listener) => listener({ clientX, clientY } as MouseEvent));
  const count = () => [...listeners.values()].reduce((n, set) => n + set.size, 0);
  return { target, fire, count };
}

describe('drag watch', () => {
  test.each([
    [[[3, 4]], 0],
    [[[0, 5]], 0],
    [[[0, 6]], 1],
    [[[4.3, 4.3]], 1],
    [[[2, 2], [6, 0], [30, 30]], 1],
  ])('moves %j from the press make %i attempt', (moves, attempts) => {
    const { target, fire, count } = pointerWindow();
    const onAttempt = vi.fn();
    watchReadingDrag(target, { x: 100, y: 200 }, onAttempt);
    for (const [dx, dy] of moves) fire('mousemove', 100 + dx, 200 + dy);
    expect(onAttempt).toHaveBeenCalledTimes(attempts);
    expect(count()).toBe(attempts === 1 ? 0 : 2);
  });

  test('the release ends the watch, and a later move is no attempt', () => {
    const { target, fire, count } = pointerWindow();
    const onAttempt = vi.fn();
    watchReadingDrag(target, { x: 0, y: 0 }, onAttempt);
    fire('mouseup');
    fire('mousemove', 50, 50);
    expect(onAttempt).not.toHaveBeenCalled();
    expect(count()).toBe(0);
  });

  test('the disposer removes both listeners', () => {
    const { target, count } = pointerWindow();
    const stop = watchReadingDrag(target, { x: 0, y: 0 }, () => {});
    expect(count()).toBe(2);
    stop();
    expect(count()).toBe(0);
  });
});
