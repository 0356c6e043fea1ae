import { scratchBuffer } from './scratch';

/** One ear's room: early reflections [delay ms, gain] and the delays of three feedback combs in ms. */
interface RoomChannel {
  readonly taps: readonly (readonly [number, number])[];
  readonly combs: readonly number[];
}

/** The room of the left ear (and of a mono strike), then of the right ear. */
export const roomChannels: readonly [RoomChannel, RoomChannel] = [
  {
    taps: [[2.3, 0.55], [4.1, 0.4], [6.8, 0.32], [9.7, 0.26], [13.5, 0.2], [17.9, 0.15]],
    combs: [23.1, 29.7, 37.3],
  },
  {
    taps: [[2.6, 0.55], [4.4, 0.4], [6.3, 0.32], [10.2, 0.26], [13.1, 0.2], [18.4, 0.15]],
    combs: [24.7, 31.3, 35.9],
  },
];

const combFeedback = 0.5;
const combDamping = 0.35;
const combLevel = 0.18;

/**
 * The three damped feedback combs of one channel, run side by side (their
 * recursions are independent, so the processor overlaps them) as far as
 * asked, and resumable from there.
 */
class CombBank {
  private readonly lines: [Float64Array, Float64Array, Float64Array];
  private readonly lows = [0, 0, 0];
  private readonly ats = [0, 0, 0];
  /** The next sample to compute. */
  k = 0;

  constructor(delays: readonly number[], private readonly level: number, channel: 0 | 1) {
    if (delays.length !== 3) throw new RangeError(`a room has three combs, not ${delays.length}`);
    const line = (i: number) => scratchBuffer(`comb ${i} of channel ${channel}`, Math.max(1, delays[i]));
    this.lines = [line(0), line(1), line(2)];
  }

  /**
   * Adds the combs' output to `output` up to `end`; with `quiet`, stops
   * earlier, past the dry signal's last sample `dryEnd`, once no future
   * output of the three together can reach `quiet`.
   */
  run(output: Float64Array, dry: Float64Array, dryEnd: number, end: number, quiet = -1): void {
    const { level } = this;
    const [line0, line1, line2] = this.lines;
    const length0 = line0.length, length1 = line1.length, length2 = line2.length;
    let [low0, low1, low2] = this.lows;
    let [at0, at1, at2] = this.ats;
    // What each line has been written since it last wrapped. A line that
    // wrapped past the dry signal holds only such values, and from then on
    // every write is half the damped state, a blend of values no larger: so
    // the larger of that peak and the state bounds all the comb's output.
    let peak0 = 0, peak1 = 0, peak2 = 0;
    let bound0 = Infinity, bound1 = Infinity, bound2 = Infinity;
    const watch = quiet > 0;
    let k = this.k;
    while (k < end) {
      const x = k < dryEnd ? dry[k] : 0;
      const v0 = line0[at0];
      const v1 = line1[at1];
      const v2 = line2[at2];
      low0 = v0 + combDamping * (low0 - v0);
      low1 = v1 + combDamping * (low1 - v1);
      low2 = v2 + combDamping * (low2 - v2);
      const w0 = x + combFeedback * low0;
      const w1 = x + combFeedback * low1;
      const w2 = x + combFeedback * low2;
      line0[at0] = w0;
      line1[at1] = w1;
      line2[at2] = w2;
      output[k] += level * (v0 + v1 + v2);
      if (watch) {
        peak0 = Math.max(peak0, Math.abs(w0));
        peak1 = Math.max(peak1, Math.abs(w1));
        peak2 = Math.max(peak2, Math.abs(w2));
      }
      let wrapped = false;
      if (++at0 === length0) {
        at0 = 0;
        if (watch && k >= dryEnd) bound0 = Math.min(bound0, Math.max(peak0, Math.abs(low0)));
        peak0 = 0;
        wrapped = true;
      }
      if (++at1 === length1) {
        at1 = 0;
        if (watch && k >= dryEnd) bound1 = Math.min(bound1, Math.max(peak1, Math.abs(low1)));
        peak1 = 0;
        wrapped = true;
      }
      if (++at2 === length2) {
        at2 = 0;
        if (watch && k >= dryEnd) bound2 = Math.min(bound2, Math.max(peak2, Math.abs(low2)));
        peak2 = 0;
        wrapped = true;
      }
      k++;
      if (watch && wrapped && level * (bound0 + bound1 + bound2) < quiet) break;
    }
    this.lows[0] = low0;
    this.lows[1] = low1;
    this.lows[2] = low2;
    this.ats[0] = at0;
    this.ats[1] = at1;
    this.ats[2] = at2;
    this.k = k;
  }
}

/**
 * The room echo of one channel (0 left or mono, 1 right) of a dry strike,
 * added to an output: early reflections, then three damped feedback combs,
 * all fed from the dry signal. It is computed only as far as asked, so the
 * silent end of a long buffer costs nothing.
 */
export class RoomEcho {
  private readonly combs: CombBank | undefined;
  private readonly taps: { offset: number; gain: number }[];
  private readonly dryEnd: number;
  private tapsDone = 0;

  /** `dry` is zero from `dryEnd` on. */
  constructor(
    private readonly dry: Float64Array,
    rate: number,
    amount: number,
    channel: 0 | 1,
    dryEnd = dry.length,
  ) {
    const room = roomChannels[channel];
    const on = amount > 0;
    this.dryEnd = Math.min(dryEnd, dry.length);
    this.taps = on ? room.taps.map(([delay, g]) => ({ offset: Math.floor((delay / 1000) * rate), gain: amount * g })) : [];
    this.combs = on
      ? new CombBank(room.combs.map((delay) => Math.floor((delay / 1000) * rate)), amount * combLevel, channel)
      : undefined;
  }

  /**
   * Runs the combs into `output` until an index from which the whole echo
   * stays below `level`, and answers that index (0 without an echo).
   */
  quietFrom(output: Float64Array, level: number): number {
    let from = this.taps.length ? this.dryEnd + Math.max(...this.taps.map((t) => t.offset)) : 0;
    if (this.combs) {
      this.combs.run(output, this.dry, this.dryEnd, output.length, level);
      from = Math.max(from, this.combs.k);
    }
    return Math.min(from, output.length);
  }

  /** Adds the echo to `output` for every sample before `end` not yet added. */
  addTo(output: Float64Array, end = output.length): void {
    const { dry, dryEnd } = this;
    for (const { offset, gain } of this.taps) {
      const stop = Math.min(end, dryEnd + offset);
      for (let k = Math.max(offset, this.tapsDone); k < stop; k++) output[k] += gain * dry[k - offset];
    }
    this.tapsDone = Math.max(this.tapsDone, end);
    this.combs?.run(output, dry, dryEnd, end);
  }
}

/** The index one past the last sample of `samples` that is not zero. */
export function signalEnd(samples: ArrayLike<number>): number {
  let end = samples.length;
  while (end > 0 && samples[end - 1] === 0) end--;
  return end;
}
