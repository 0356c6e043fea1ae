import { biquadCoefficients, frequencyLimit } from './biquad';
import { seededRandom } from './seededRandom';

/** The motor's harmonics: frequency Hz, amplitude. */
const humHarmonics: readonly (readonly [number, number])[] = [
  [60, 0.25],
  [120, 1],
  [180, 0.3],
  [240, 0.35],
  [360, 0.18],
  [480, 0.1],
];

const whirFrequency = 420;
const whirQ = 0.8;

/**
 * Two seconds of the electric machine's motor hum at `rate`, peaking at 1, to
 * be played as a loop: every part repeats a whole number of times in the loop,
 * and the whir is taken from a second pass of its filter, so the end runs on
 * into the start.
 */
export function motorHumLoop(rate: number): Float32Array {
  const length = Math.round(2 * rate);
  const r = seededRandom(7);
  const hum = new Float64Array(length);
  for (const [f, amp] of humHarmonics) {
    const phase = 2 * Math.PI * r();
    const w = (2 * Math.PI * f) / rate;
    for (let k = 0; k < length; k++) hum[k] += amp * Math.sin(w * k + phase);
  }
  const noise = new Float64Array(length);
  for (let k = 0; k < length; k++) noise[k] = 2 * r() - 1;
  if (whirFrequency < frequencyLimit(rate)) {
    const [b0, b1, b2, a1, a2] = biquadCoefficients('bp', whirFrequency, whirQ, rate);
    let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (let pass = 0; pass < 2; pass++) {
      for (let k = 0; k < length; k++) {
        const x = noise[k];
        const y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        if (pass === 1) hum[k] += y * 2.2 * (1 + 0.15 * Math.sin((2 * Math.PI * 1.5 * k) / rate));
      }
    }
  }
  let peak = 0;
  for (let k = 0; k < length; k++) peak = Math.max(peak, Math.abs(hum[k]));
  const out = new Float32Array(length);
  for (let k = 0; k < length; k++) out[k] = hum[k] / peak;
  return out;
}
