/**
 * The time from an editor being given a script to its first sheet on screen,
 * left in the page's performance timeline for anyone measuring it.
 */

/** The name of the measure. */
export const firstSheetMeasure = 'editor: open to first painted sheet';

/**
 * Runs after the frame that follows now has been painted; answers the function that cancels it.
 * With `keepOnceFramed`, cancelling no longer stops `run` once that frame has begun: what the
 * frame drew is painted whatever comes after.
 */
export function afterNextPaint(run: () => void, keepOnceFramed = false): () => void {
  let live = true;
  const frame = globalThis.requestAnimationFrame;
  if (typeof frame !== 'function') {
    const handle = setTimeout(() => live && run(), 0);
    return () => clearTimeout(handle);
  }
  let begun = false;
  const handle = frame(() => {
    begun = keepOnceFramed;
    // A message is taken after the frame's painting, where a timer may run before it.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      if (live) run();
    };
    channel.port2.postMessage(0);
  });
  return () => {
    if (begun) return;
    live = false;
    globalThis.cancelAnimationFrame?.(handle);
  };
}

/** Notes the measure from `openedAt` (a `performance.now()`) to now; call it once the sheet has been painted. */
export function noteFirstSheet(openedAt: number): void {
  try {
    performance.measure(firstSheetMeasure, { start: openedAt, end: performance.now() });
  } catch {
    // A timeline without measures has nothing to note it in.
  }
}
