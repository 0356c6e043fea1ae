/**
 * The time from an editor being given a script to its first sheet on screen,
 * left in the page's performance timeline for anyone measuring it.
 */

/** The name of the measure. */
export const firstSheetMeasure = 'editor: open to first painted sheet';

/**
 * Runs after the frame that follows now has been painted, given when that frame began (a
 * `performance.now()`); answers the function that cancels it. With `keepOnceFramed`, cancelling
 * no longer stops `run` once that frame has begun: what the frame drew is painted whatever
 * comes after.
 */
export function afterNextPaint(run: (frameBegunAt: number) => void, keepOnceFramed = false): () => void {
  let live = true;
  const frame = globalThis.requestAnimationFrame;
  if (typeof frame !== 'function') {
    const handle = setTimeout(() => live && run(performance.now()), 0);
    return () => clearTimeout(handle);
  }
  let begun = false;
  const handle = frame(() => {
    const begunAt = performance.now();
    begun = keepOnceFramed;
    // A message is taken after the frame's painting, where a timer may run before it.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      if (live) run(begunAt);
    };
    channel.port2.postMessage(0);
  });
  return () => {
    if (begun) return;
    live = false;
    globalThis.cancelAnimationFrame?.(handle);
  };
}

/**
 * When the frame begun at `frameBegunAt` was painted, called once it has been: the moment the web
 * view noted for the page's first contentful paint when that paint was this frame's; otherwise
 * now, which is later than the paint by whatever ran since.
 */
export function paintedAt(frameBegunAt: number, timeline: Pick<Performance, 'getEntriesByName' | 'now'> = performance): number {
  const first = timeline.getEntriesByName('first-contentful-paint', 'paint')[0];
  return first && first.startTime >= frameBegunAt ? first.startTime : timeline.now();
}

/** Notes the measure from `openedAt` to `paintedAt` (both `performance.now()`s); call it once the sheet has been painted. */
export function noteFirstSheet(openedAt: number, paintedAt = performance.now()): void {
  try {
    performance.measure(firstSheetMeasure, { start: openedAt, end: paintedAt });
  } catch {
    // A timeline without measures has nothing to note it in.
  }
}
