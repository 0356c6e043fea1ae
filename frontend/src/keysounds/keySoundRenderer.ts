import { biquadCoefficients, frequencyLimit, type FilterType } from './biquad';
import { spatialStage } from './headphoneStage';
import { RoomEcho, signalEnd } from './roomEcho';
import { scratchBuffer } from './scratch';
import type { StrikeContext, StrikeDirection } from './strikeContext';
import type { VoiceId } from './voices/voiceRecipe';

/** A labelled event of a strike, at `t` seconds. */
export interface StrikeMark {
  readonly t: number;
  readonly label: string;
}

/** A source moving across during a carriage return, from `x0` to `x1` metres between `from` and `to` seconds. */
export interface CarriageSweep {
  readonly from: number;
  readonly to: number;
  readonly x0: number;
  readonly x1: number;
}

/** One rendered strike: mono samples, its events and, for headphones, each ear. */
export interface KeySoundRender {
  readonly samples: Float32Array;
  readonly marks: readonly StrikeMark[];
  readonly stereo?: { readonly left: Float32Array; readonly right: Float32Array };
}

/** A filtered noise burst. */
export interface NoiseParams {
  readonly type?: FilterType;
  readonly f: number;
  readonly q?: number;
  /** Attack in seconds. */
  readonly a?: number;
  /** Decay constant in seconds. */
  readonly tau?: number;
  /** Length in seconds; attack plus seven decay constants when absent. */
  readonly len?: number;
  /** End frequency of a sweep. */
  readonly f1?: number;
  /** Envelope of time and length, in place of attack and decay. */
  readonly env?: (t: number, len: number) => number;
  readonly g: number;
}

/** A noise crack: [filter type, frequency Hz (scaled by the pitch factor), Q, decay ms, gain]. */
export type CrackEntry = readonly [FilterType, number, number, number, number];

/** A resonance: [frequency Hz, decay ms, amplitude, shape index x, shape index y]. */
export type Resonance = readonly [number, number, number, number?, number?];

/** An excitation ringing a bank of resonators. */
export interface ImpactParams {
  /** Pulse width in ms. */
  readonly w: number;
  /** Noise amount. */
  readonly n?: number;
  /** Noise decay in ms. */
  readonly nt?: number;
  readonly res: readonly Resonance[];
  /** Frequency scale. */
  readonly fs?: number;
  /** Decay-time scale. */
  readonly ts?: number;
}

/** Partials of the margin bell: ratio to the fundamental, decay s, amplitude. */
export const bellModes: readonly (readonly [number, number, number])[] = [
  [1, 0.22, 0.3],
  [2.454, 0.2, 0.45],
  [2.4605, 0.2, 0.25],
  [4.256, 0.075, 0.5],
  [4.2633, 0.075, 0.35],
];

/** The bell's nominal fundamental in Hz. */
export const bellFundamental = 3416;

/** Samples below this magnitude count as silence when a strike's end is trimmed. */
export const quietLevel = 0.0002;

/**
 * The index one past the end of what a strike keeps of `length` samples whose
 * last audible sample is `last`, and the length of the fade before it.
 */
export function keptLength(length: number, last: number, rate: number): { kept: number; fade: number } {
  const kept = Math.min(length, last + Math.ceil(0.01 * rate));
  return { kept, fade: Math.min(kept, Math.ceil(0.008 * rate)) };
}

/** The last index before `end` at which any of `channels` is audible, 0 when none is. */
export function lastAudible(end: number, ...channels: ArrayLike<number>[]): number {
  for (let i = end - 1; i > 0; i--) {
    for (const c of channels) if (Math.abs(c[i]) >= quietLevel) return i;
  }
  return 0;
}

/**
 * The synthesis of one strike into a zeroed buffer of `rate` × `duration`
 * samples. Every timed event starts at its time plus `base`; events that would
 * start at or past the end of the buffer are skipped.
 */
export class KeySoundRenderer {
  readonly sr: number;
  readonly buf: Float32Array;
  readonly marks: StrikeMark[] = [];
  base = 0;
  sweep: CarriageSweep | undefined;
  /** Samples from here on are known to be silent and were left uncomputed. */
  private computed: number;

  constructor(rate: number, duration: number) {
    if (!(rate > 0) || !Number.isFinite(rate)) throw new RangeError(`sample rate ${rate} is not a positive number`);
    this.sr = rate;
    this.buf = new Float32Array(Math.ceil(rate * duration));
    this.computed = this.buf.length;
  }

  private startOf(t: number): number {
    return Math.round((t + this.base) * this.sr);
  }

  /** Records the event `label` at `t`. */
  mark(t: number, label: string): void {
    this.marks.push({ t: t + this.base, label });
  }

  /** Adds a filtered noise burst at `t`. */
  noise(t: number, p: NoiseParams, c: StrikeContext): void {
    const { buf, sr } = this;
    const s0 = this.startOf(t);
    if (s0 >= buf.length) return;
    const type = p.type ?? 'bp';
    const limit = frequencyLimit(sr);
    let f = p.f;
    if (f >= limit) {
      if (type !== 'lp') return;
      f = limit;
    }
    const q = p.q ?? 0.707;
    const a = p.a ?? 0.0002;
    const tau = p.tau ?? 0.002;
    const len = p.len ?? a + 7 * tau;
    const n = Math.min(buf.length - s0, Math.ceil(len * sr));
    const comp = type === 'bp' ? Math.min(6, Math.sqrt(sr / 2 / (f / q))) : 1;
    const gain = p.g * comp;
    let [b0, b1, b2, a1, a2] = biquadCoefficients(type, f, q, sr);
    const { f1, env } = p;
    const r = c.r;
    let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // The decay advances by one factor a sample, sparing an exponential per sample.
    const decayStep = Math.exp(-1 / (tau * sr));
    let decay = 0;
    for (let i = 0; i < n; i++) {
      const time = i / sr;
      if (f1 !== undefined && i % 32 === 0) {
        [b0, b1, b2, a1, a2] = biquadCoefficients(type, Math.min(f * (f1 / f) ** (i / n), limit), q, sr);
      }
      let e: number;
      if (env) e = env(time, len);
      else if (time < a) e = time / a;
      else {
        decay = decay === 0 ? Math.exp(-(time - a) / tau) : decay * decayStep;
        e = decay;
      }
      const x = (2 * r() - 1) * e;
      const y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      buf[s0 + i] += y * gain;
    }
  }

  /** Adds one short noise burst per entry of `list` at `t`. */
  crack(t: number, list: readonly CrackEntry[], c: StrikeContext, gain: number): void {
    for (const [type, f, q, tau, g] of list) {
      this.noise(t, { type, f: f * c.P, q, a: 0.00005, tau: tau / 1000, g: g * gain * c.snap * c.A }, c);
    }
  }

  /** Adds a tiny click around `f` at `t`. */
  tick(t: number, f: number, gain: number, c: StrikeContext): void {
    this.crack(t, [['bp', f, 1.5, 0.35, 1], ['hp', 1.8 * f, 0.7, 0.2, 0.4]], c, gain);
  }

  /** Adds a short excitation at `t` ringing the resonances of `p`. */
  impact(t: number, p: ImpactParams, c: StrikeContext, gain: number): void {
    const { buf, sr } = this;
    const start = this.startOf(t);
    if (start >= buf.length || gain <= 0) return;
    const pulse = Math.max(2, Math.round((p.w / 1000) * sr));
    const noiseDecay = ((p.nt ?? 0.5) / 1000) * sr;
    const noiseLength = Math.ceil(6 * noiseDecay);
    const excitation = new Float64Array(Math.max(pulse, noiseLength));
    for (let k = 0; k < pulse; k++) excitation[k] = (1 - Math.cos((2 * Math.PI * (k + 0.5)) / pulse)) / pulse;
    const m = (p.n ?? 0) / Math.sqrt(noiseDecay / 2 + 1);
    for (let k = 0; k < noiseLength; k++) excitation[k] += m * (2 * c.r() - 1) * Math.exp(-k / noiseDecay);
    const G = gain * c.A;
    const fs = p.fs ?? 1;
    const ts = p.ts ?? 1;
    const limit = frequencyLimit(sr);
    const room = buf.length - start;
    const E = excitation.length;
    for (const [f, decay, amp, mx, my] of p.res) {
      const F = f * fs * c.P * (1 + (2 * c.r() - 1) * c.jit * 0.006);
      if (F >= limit) continue;
      const shape =
        mx !== undefined && my !== undefined
          ? 0.3 + 0.7 * Math.abs(Math.sin(mx * Math.PI * (0.08 + 0.84 * c.x)) * Math.sin(my * Math.PI * (0.1 + 0.8 * c.y)))
          : 1;
      const force = F > 2000 ? 0.5 + 0.5 * c.vel : 1;
      const R = (decay / 1000) * ts * sr;
      const w = (2 * Math.PI * F) / sr;
      const rho = Math.exp(-1 / R);
      const h = amp * G * shape * force * c.weight;
      const sinW = Math.sin(w);
      const c1 = 2 * rho * Math.cos(w);
      const c2 = rho * rho;
      const n = Math.min(room, E + Math.ceil(7 * R));
      let y1 = 0, y2 = 0;
      for (let j = 0; j < n; j++) {
        const y = (j < E ? excitation[j] * sinW : 0) + c1 * y1 - c2 * y2;
        y2 = y1;
        y1 = y;
        buf[start + j] += h * y;
      }
    }
  }

  /** Adds one decaying sine of `f` Hz at `t`, decaying by 1/e every `decay` seconds. */
  mode(t: number, f: number, decay: number, amp: number, c: StrikeContext): void {
    const { buf, sr } = this;
    const start = this.startOf(t);
    if (start >= buf.length || f >= frequencyLimit(sr)) return;
    const n = Math.min(buf.length - start, Math.ceil(7 * decay * sr));
    const ramp = Math.max(1, 0.0002 * sr);
    const phase = 2 * Math.PI * c.r();
    const w = (2 * Math.PI * f) / sr;
    const rho = Math.exp(-1 / (decay * sr));
    // The sine advances by rotation, sparing a sine call per sample.
    const cosW = Math.cos(w);
    const sinW = Math.sin(w);
    let re = Math.cos(phase);
    let im = Math.sin(phase);
    let level = amp;
    for (let j = 0; j < n; j++) {
      const rise = j < ramp ? 0.5 - 0.5 * Math.cos((Math.PI * j) / ramp) : 1;
      buf[start + j] += rise * level * im;
      const nextRe = re * cosW - im * sinW;
      im = re * sinW + im * cosW;
      re = nextRe;
      level *= rho;
    }
  }

  /** Rings the margin bell at `t`. */
  bell(t: number, c: StrikeContext, level = 0.7): void {
    const B = bellFundamental * (1 + (2 * c.r() - 1) * 0.005);
    this.mark(t, 'bell');
    this.noise(t, { type: 'hp', f: 6000, q: 0.7, a: 0.0001, tau: 0.0003, g: 0.4 * level }, c);
    for (const [ratio, decay, amp] of bellModes) this.mode(t, B * ratio, decay, amp * level, c);
  }

  /**
   * Adds the mono room echo, in place, as far as `finish` can keep it: past
   * the strike the echo only dies away, and once it is inaudible for good only
   * the moment of the fade after it is computed.
   */
  room(amount: number): void {
    if (!(amount > 0)) return;
    const { buf, sr } = this;
    const dryEnd = signalEnd(buf);
    const dry = scratchBuffer('dry strike', dryEnd);
    for (let i = 0; i < dryEnd; i++) dry[i] = buf[i];
    const echo = new RoomEcho(dry, sr, amount, 0);
    const wet = scratchBuffer('room echo', buf.length);
    const audibleUntil = Math.max(dryEnd, echo.quietFrom(wet, quietLevel));
    this.computed = Math.min(buf.length, audibleUntil + Math.ceil(0.01 * sr));
    echo.addTo(wet, this.computed);
    for (let i = 0; i < this.computed; i++) buf[i] += wet[i];
  }

  /** The buffer trimmed after its last audible sample and faded out to 0. */
  finish(): Float32Array {
    const { kept, fade } = keptLength(this.buf.length, lastAudible(this.computed, this.buf), this.sr);
    const out = this.buf.slice(0, kept);
    for (let o = 0; o < fade; o++) out[kept - 1 - o] *= o / fade;
    return out;
  }

  /** The strike placed for headphones, with each ear's room echo. */
  spatial(voice: VoiceId, direction: StrikeDirection, c: StrikeContext, amount: number): KeySoundRender {
    return spatialStage(this, voice, direction, c, amount);
  }
}
