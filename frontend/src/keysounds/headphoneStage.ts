import { keptLength, lastAudible, quietLevel, type CarriageSweep, type KeySoundRender, type KeySoundRenderer } from './keySoundRenderer';
import { RoomEcho, signalEnd } from './roomEcho';
import { scratchBuffer } from './scratch';
import type { StrikeContext, StrikeDirection, StrikeKind } from './strikeContext';
import type { VoiceId } from './voices/voiceRecipe';

/** A place in metres from the centre of the listener's head: x right, y up, z negative in front. */
export interface SourcePosition {
  readonly x: number;
  readonly y: number;
  readonly z: number;
}

/** One ear's view of a source: its delay, head-shadow filter, pinna echo delays and distance gain. */
export interface EarFilter {
  /** Interaural delay in samples. */
  readonly delay: number;
  readonly b0: number;
  readonly b1: number;
  readonly a1: number;
  readonly gain: number;
  /** Delays of the five pinna echoes, in samples. */
  readonly pinna: readonly number[];
}

const headRadius = 0.0875;
const speedOfSound = 343;
const nearestDistance = 0.1;
/** The ear filter of a moving source is recomputed every this many samples. */
const sweepStep = 32;

/** Pinna echoes: reflection, A, B (samples at 44.1 kHz), D. */
const pinnaEchoes: readonly (readonly [number, number, number, number])[] = [
  [0.5, 1, 2, 1],
  [-1, 5, 4, 0.5],
  [0.5, 5, 7, 0.5],
  [-0.25, 5, 11, 0.5],
  [0.25, 5, 13, 0.5],
];

/** Lateral carriage position for caret column `col`: 0.075 m right at column 0, 0.075 m left at 60 and beyond. */
export function carriageX(col: number): number {
  return 0.075 - (Math.min(60, Math.max(0, col)) / 60) * 0.15;
}

/** Where on the desk the part of the machine that makes this strike sits. */
export function sourcePosition(
  voice: VoiceId,
  kind: StrikeKind,
  direction: StrikeDirection,
  x: number,
  y: number,
  col: number,
): SourcePosition {
  if (kind === 'bell') return { x: 0.14, y: -0.26, z: -0.5 };
  if (voice === 'soft' || voice === 'button') return { x: (x - 0.5) * 0.3, y: -0.34, z: -0.36 - (1 - y) * 0.1 };
  if (kind === 'space') return { x: 0, y: -0.36, z: -0.34 };
  if (kind === 'shift') return { x: -0.13, y: -0.35, z: -0.36 };
  if (kind === 'char' && direction === 'down') return { x: 0, y: -0.27, z: -0.46 };
  return { x: carriageX(col), y: -0.27, z: -0.5 };
}

/** The spherical-head model of `ear` (−1 left, +1 right) for a source at `p`. */
export function earFilter(p: SourcePosition, ear: -1 | 1, rate: number): EarFilter {
  const r = Math.max(nearestDistance, Math.hypot(p.x, p.y, p.z));
  const theta = Math.acos(Math.min(1, Math.max(-1, (ear * p.x) / r)));
  const T = headRadius / speedOfSound;
  const tau = theta < Math.PI / 2 ? T * (1 - Math.cos(theta)) : T * (theta - Math.PI / 2 + 1);
  const alpha = 1.05 + 0.95 * Math.cos((theta * 180) / 150);
  const c = speedOfSound / headRadius;
  const azimuth = Math.atan2(p.x, -p.z);
  const elevation = Math.atan2(p.y, Math.hypot(p.x, p.z));
  return {
    delay: tau * rate,
    b0: (c + alpha * rate) / (c + rate),
    b1: (c - alpha * rate) / (c + rate),
    a1: (c - rate) / (c + rate),
    gain: 0.4 / r,
    pinna: pinnaEchoes.map(
      ([, A, B, D]) => ((A * Math.cos(azimuth / 2) * Math.sin(D * (Math.PI / 2 - elevation)) + B) * rate) / 44100,
    ),
  };
}

/** Linear interpolation in `samples` at a fractional index; 0 before the start and past the end. */
export function sampleAt(samples: ArrayLike<number>, index: number): number {
  if (index < 0) return 0;
  const i = Math.floor(index);
  const a = i < samples.length ? samples[i] : 0;
  const b = i + 1 < samples.length ? samples[i + 1] : 0;
  return a + (b - a) * (index - i);
}

function positionAt(position: SourcePosition, sweep: CarriageSweep, t: number): SourcePosition {
  const h = t <= sweep.from ? 0 : t >= sweep.to ? 1 : (t - sweep.from) / (sweep.to - sweep.from);
  return { ...position, x: sweep.x0 + (sweep.x1 - sweep.x0) * h };
}

/** The longest delay, interaural and pinna together, in seconds: a source behind the ear. */
const longestLag = (headRadius / speedOfSound) * (Math.PI / 2 + 1) + 18 / 44100;

/**
 * Past the strike the head-shadow filter only decays; once its state is below
 * this (some hundred million times below anything a strike keeps, and far
 * below the finest step of any sound output) the ear is left at zero.
 */
const settledLevel = 1e-12;

/**
 * One ear: the direct sound and the pinna echoes, each a fractional delay of
 * the mono strike, summed and passed through the head-shadow filter.
 */
function renderEar(
  source: Float64Array,
  length: number,
  inputEnd: number,
  rate: number,
  position: SourcePosition,
  sweep: CarriageSweep | undefined,
  ear: -1 | 1,
): { samples: Float64Array; silentFrom: number } {
  // Past this index every delayed read lies beyond the strike.
  const inputDone = Math.min(length, inputEnd + Math.ceil(longestLag * rate) + 2);
  const out = scratchBuffer(ear < 0 ? 'left ear' : 'right ear', length);
  const block = sweep ? sweepStep : length;
  const taps = pinnaEchoes.length + 1;
  const weights = [1, ...pinnaEchoes.map(([reflection]) => reflection)];
  const [w0, w1, w2, w3, w4, w5] = weights;
  const wholes = new Array<number>(taps);
  const fracs = new Array<number>(taps);
  let x1 = 0, y1 = 0;
  for (let n0 = 0; n0 < length; n0 += block) {
    const n1 = Math.min(length, n0 + block);
    const F = earFilter(sweep ? positionAt(position, sweep, n0 / rate) : position, ear, rate);
    // Each echo reads the strike `delay` samples back, between two samples.
    let firstWhole = 0;
    for (let tap = 0; tap < taps; tap++) {
      const delay = tap === 0 ? F.delay : F.delay + F.pinna[tap - 1];
      wholes[tap] = Math.ceil(delay);
      fracs[tap] = wholes[tap] - delay;
      firstWhole = Math.max(firstWhole, wholes[tap]);
    }
    const [d0, d1, d2, d3, d4, d5] = wholes;
    const [f0, f1, f2, f3, f4, f5] = fracs;
    const { b0, b1, a1, gain } = F;
    for (let n = n0; n < n1; n++) {
      let x = 0;
      if (n >= inputDone) {
        // Only the filter's decay is left.
      } else if (n >= firstWhole) {
        let i = n - d0;
        x = w0 * (source[i] + (source[i + 1] - source[i]) * f0);
        i = n - d1;
        x += w1 * (source[i] + (source[i + 1] - source[i]) * f1);
        i = n - d2;
        x += w2 * (source[i] + (source[i + 1] - source[i]) * f2);
        i = n - d3;
        x += w3 * (source[i] + (source[i + 1] - source[i]) * f3);
        i = n - d4;
        x += w4 * (source[i] + (source[i + 1] - source[i]) * f4);
        i = n - d5;
        x += w5 * (source[i] + (source[i + 1] - source[i]) * f5);
      } else {
        // Near the start some echoes would read before the strike: they read nothing.
        for (let tap = 0; tap < taps; tap++) {
          const i = n - wholes[tap];
          if (i >= 0) x += weights[tap] * (source[i] + (source[i + 1] - source[i]) * fracs[tap]);
        }
      }
      const y = b0 * x + b1 * x1 - a1 * y1;
      x1 = x;
      y1 = y;
      out[n] = y * gain;
      if (n >= inputDone && Math.abs(y) < settledLevel) return { samples: out, silentFrom: n + 1 };
    }
  }
  return { samples: out, silentFrom: length };
}

/**
 * The left and right ear signals of `mono` from a source at `position`, moving
 * with `sweep` when one is given, the index from which both are zero, and the
 * strike itself in double precision, zero past its end. All three are working
 * buffers, valid until the next strike is placed.
 */
export function renderBinaural(
  mono: ArrayLike<number>,
  rate: number,
  position: SourcePosition,
  sweep?: CarriageSweep,
): { left: Float64Array; right: Float64Array; source: Float64Array; silentFrom: number } {
  const inputEnd = signalEnd(mono);
  // The strike with zeros past its end, so that delayed reads need no bounds.
  const source = scratchBuffer('ear source', Math.min(mono.length, inputEnd + Math.ceil(longestLag * rate) + 2) + 2);
  for (let i = 0; i < inputEnd; i++) source[i] = mono[i];
  const left = renderEar(source, mono.length, inputEnd, rate, position, sweep, -1);
  const right = renderEar(source, mono.length, inputEnd, rate, position, sweep, 1);
  return { left: left.samples, right: right.samples, source, silentFrom: Math.max(left.silentFrom, right.silentFrom) };
}

/** Adds one ear's room echo (channel 0 left, 1 right) of the dry mono strike to `output`. */
export function stereoRoom(output: Float64Array, dry: ArrayLike<number>, rate: number, amount: number, channel: 0 | 1): void {
  const end = signalEnd(dry);
  const source = scratchBuffer('room source', end);
  for (let i = 0; i < end; i++) source[i] = dry[i];
  new RoomEcho(source, rate, amount, channel, end).addTo(output);
}

/**
 * The renderer's strike for headphones: each ear through the head model, its
 * own room echo from the dry strike, trimmed and faded together.
 */
export function spatialStage(
  renderer: KeySoundRenderer,
  voice: VoiceId,
  direction: StrikeDirection,
  c: StrikeContext,
  amount: number,
): KeySoundRender {
  const { buf, sr } = renderer;
  const position = sourcePosition(voice, c.kind, direction, c.x, c.y, c.col);
  const ears = renderBinaural(buf, sr, position, renderer.sweep);
  // The room of each ear is computed only as far as it, or the ears, can be heard.
  const dryEnd = signalEnd(buf);
  const dry = ears.source;
  const rooms = [new RoomEcho(dry, sr, amount, 0, dryEnd), new RoomEcho(dry, sr, amount, 1, dryEnd)] as const;
  const audibleUntil = Math.max(
    ears.silentFrom,
    rooms[0].quietFrom(ears.left, quietLevel),
    rooms[1].quietFrom(ears.right, quietLevel),
  );
  const computed = Math.min(buf.length, audibleUntil + Math.ceil(0.01 * sr));
  rooms[0].addTo(ears.left, computed);
  rooms[1].addTo(ears.right, computed);
  const { kept, fade } = keptLength(buf.length, lastAudible(computed, ears.left, ears.right), sr);
  const left = new Float32Array(kept);
  const right = new Float32Array(kept);
  const samples = new Float32Array(kept);
  for (let p = 0; p < kept; p++) {
    const w = p >= kept - fade ? (kept - 1 - p) / fade : 1;
    left[p] = ears.left[p] * w;
    right[p] = ears.right[p] * w;
    samples[p] = (left[p] + right[p]) / 2;
  }
  return { samples, marks: renderer.marks, stereo: { left, right } };
}
