import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterNextPaint, paintedAt } from './openTiming';

/** Frames run by hand; the message after a frame is the page's own MessageChannel. */
function framesByHand() {
  const frames: Array<() => void> = [];
  vi.stubGlobal('requestAnimationFrame', (run: () => void) => frames.push(run));
  vi.stubGlobal('cancelAnimationFrame', () => {});
  return () => frames.splice(0).forEach((run) => run());
}
const messages = () => new Promise((resolve) => setTimeout(resolve, 20));

afterEach(() => vi.unstubAllGlobals());

describe('afterNextPaint', () => {
  it('runs after the next frame unless cancelled before it, or, when kept, before it began', async () => {
    for (const [keep, cancelled, ran] of [
      [false, 'never', true],
      [false, 'before the frame', false],
      [false, 'during the frame', false],
      [true, 'before the frame', false],
      [true, 'during the frame', true],
    ] as const) {
      const frame = framesByHand();
      const run = vi.fn();
      const cancel = afterNextPaint(run, keep);
      if (cancelled === 'before the frame') cancel();
      frame();
      if (cancelled === 'during the frame') cancel();
      await messages();
      expect(run.mock.calls.length, `${keep ? 'kept' : 'not kept'}, cancelled ${cancelled}`).toBe(ran ? 1 : 0);
    }
  });
});

describe('paintedAt', () => {
  it("is the web view's first contentful paint when that was the frame's, and now otherwise", () => {
    for (const [what, paint, expected] of [
      ['the frame was the first contentful paint', 140, 140],
      ['an earlier frame was', 90, 300],
      ['no contentful paint noted', undefined, 300],
    ] as const) {
      const timeline = {
        now: () => 300,
        getEntriesByName: (name: string, type?: string) =>
          paint !== undefined && name === 'first-contentful-paint' && type === 'paint' ? [{ startTime: paint } as PerformanceEntry] : [],
      };
      expect(paintedAt(100, timeline), what).toBe(expected);
    }
  });
});
