/**
 * Working buffers reused from strike to strike. A strike is rendered in one
 * synchronous call and answers fresh arrays, so its intermediate signals can
 * live in buffers that outlast it; large typed arrays cost far more to
 * allocate (and later collect) than to clear.
 */
const buffers = new Map<string, Float64Array>();

/** A zeroed working buffer of `length` samples, named by `slot`; valid until the next request of the same slot. */
export function scratchBuffer(slot: string, length: number): Float64Array {
  let buffer = buffers.get(slot);
  if (!buffer || buffer.length < length) {
    buffer = new Float64Array(Math.max(length, 2 * (buffer?.length ?? 0)));
    buffers.set(slot, buffer);
  }
  const view = buffer.subarray(0, length);
  view.fill(0);
  return view;
}
