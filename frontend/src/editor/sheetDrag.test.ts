import { describe, expect, test } from 'vitest';
import { ElementPosition } from '../model/elements';
import { autoscrollStep, createSheetDrag, type DragScrollBox } from './sheetDrag';

describe('autoscroll step', () => {
  // The scroll box spans client y 100 to 500.
  test.each([
    ['100 px below', 600, 40],
    ['30 px below', 530, 15],
    ['1 px below', 501, 0.5],
    ['on the bottom edge', 500, 0],
    ['inside', 300, 0],
    ['on the top edge', 100, 0],
    ['30 px above', 70, -15],
    ['200 px above', -100, -40],
  ])('%s scrolls %d px a frame', (_, y, step) => {
    expect(autoscrollStep(y, 100, 500)).toBe(step);
  });
});

/**
 * A drag over a fake page: rows of 20 px from the scroll box's top, one
 * element per row, its content scrolled by `scrollTop` up to `maxScroll`.
 */
function dragRig(maxScroll = 1000) {
  const listeners = new Map<string, Set<(event: MouseEvent) => void>>();
  const frames = new Map<number, () => void>();
  let nextFrame = 1;
  let top = 0;
  const box: DragScrollBox = {
    get scrollTop() {
      return top;
    },
    set scrollTop(value: number) {
      top = Math.max(0, Math.min(maxScroll, value));
    },
    getBoundingClientRect: () => ({ top: 100, bottom: 500 }),
  };
  const extended: [number, number][] = [];
  const hits: number[] = [];
  const drag = createSheetDrag({
    hitTest: (x, y) => {
      hits.push(y);
      return new ElementPosition(Math.floor((y - 100 + top) / 20), Math.floor(x / 10));
    },
    extend: (at) => extended.push([at.element, at.offset]),
    scrollBox: () => box,
    pointer: {
      addEventListener: (type, listener) => {
        if (!listeners.has(type)) listeners.set(type, new Set());
        listeners.get(type)!.add(listener);
      },
      removeEventListener: (type, listener) => listeners.get(type)?.delete(listener),
    },
    requestFrame: (run) => {
      frames.set(nextFrame, run);
      return nextFrame++;
    },
    cancelFrame: (handle) => frames.delete(handle),
  });
  const fire = (type: 'mousemove' | 'mouseup', clientX = 0, clientY = 0) =>
    [...(listeners.get(type) ?? [])].forEach((listener) => listener({ clientX, clientY } as MouseEvent));
  const runFrame = () => {
    const pending = [...frames.entries()];
    frames.clear();
    for (const [, run] of pending) run();
  };
  const listening = () => [...listeners.values()].reduce((n, set) => n + set.size, 0);
  return { drag, fire, runFrame, extended, hits, listening, frames, scrollTop: () => top };
}

describe('selection drag', () => {
  test('moves extend only when the hit position changes', () => {
    const rig = dragRig();
    rig.drag.start(15, 105, new ElementPosition(0, 1));
    rig.fire('mousemove', 18, 110); // the same cell as the press
    rig.fire('mousemove', 25, 110);
    rig.fire('mousemove', 29, 119);
    rig.fire('mousemove', 25, 130);
    expect(rig.extended).toEqual([
      [0, 2],
      [1, 2],
    ]);
  });

  test.each([
    ['100 px below', 600, [40, 80, 120]],
    ['30 px below', 530, [15, 30, 45]],
    ['inside', 300, [0, 0, 0]],
  ])('holding the pointer %s scrolls each frame', (_, y, tops) => {
    const rig = dragRig();
    rig.drag.start(10, 300, new ElementPosition(10, 1));
    rig.fire('mousemove', 10, y);
    const seen: number[] = [];
    for (let i = 0; i < 3; i++) {
      rig.runFrame();
      seen.push(rig.scrollTop());
    }
    expect(seen).toEqual(tops);
  });

  test('autoscroll extends the selection as new lines pass under the pointer, and stops extending at the end', () => {
    const rig = dragRig(60);
    rig.drag.start(10, 300, new ElementPosition(10, 1));
    rig.fire('mousemove', 10, 600);
    expect(rig.extended).toEqual([[25, 1]]);
    for (let i = 0; i < 4; i++) rig.runFrame();
    // 40 px, then the last 20 px of the scroll range; once nothing scrolls, nothing is hit-tested.
    expect(rig.extended).toEqual([
      [25, 1],
      [27, 1],
      [28, 1],
    ]);
    const hitsAtEnd = rig.hits.length;
    rig.runFrame();
    expect(rig.hits.length).toBe(hitsAtEnd);
  });

  test('the release ends the drag: no frame left, no listener left, later moves extend nothing', () => {
    const rig = dragRig();
    rig.drag.start(10, 300, new ElementPosition(10, 1));
    expect(rig.listening()).toBe(2);
    rig.fire('mouseup');
    expect(rig.drag.running()).toBe(false);
    expect(rig.listening()).toBe(0);
    expect(rig.frames.size).toBe(0);
    rig.fire('mousemove', 10, 600);
    rig.runFrame();
    expect(rig.extended).toEqual([]);
    expect(rig.scrollTop()).toBe(0);
  });

  test('stop ends a running drag, and a new press replaces the old drag rather than adding listeners', () => {
    const rig = dragRig();
    rig.drag.start(10, 300, new ElementPosition(10, 1));
    rig.drag.start(10, 320, new ElementPosition(11, 1));
    expect(rig.listening()).toBe(2);
    expect(rig.frames.size).toBe(1);
    rig.drag.stop();
    expect(rig.listening()).toBe(0);
    expect(rig.frames.size).toBe(0);
    rig.drag.stop();
  });
});
