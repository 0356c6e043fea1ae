import { describe, expect, it } from 'vitest';
import { biquadCoefficients, type FilterType } from './biquad';

/** |H(e^jw)| of normalised biquad coefficients at `f` Hz. */
function responseAt(type: FilterType, f0: number, q: number, rate: number, f: number): number {
  const [b0, b1, b2, a1, a2] = biquadCoefficients(type, f0, q, rate);
  const w = (2 * Math.PI * f) / rate;
  const z1 = { re: Math.cos(w), im: -Math.sin(w) };
  const z2 = { re: Math.cos(2 * w), im: -Math.sin(2 * w) };
  const num = { re: b0 + b1 * z1.re + b2 * z2.re, im: b1 * z1.im + b2 * z2.im };
  const den = { re: 1 + a1 * z1.re + a2 * z2.re, im: a1 * z1.im + a2 * z2.im };
  return Math.hypot(num.re, num.im) / Math.hypot(den.re, den.im);
}

describe('biquadCoefficients', () => {
  it.each([
    ['a band-pass passes its centre at 0 dB', 'bp', 2000, 1.5, 2000, 1],
    ['a band-pass stops DC', 'bp', 2000, 1.5, 0, 0],
    ['a low-pass passes DC', 'lp', 500, 0.7, 0, 1],
    ['a low-pass stops the Nyquist frequency', 'lp', 500, 0.7, 24000, 0],
    ['a high-pass passes the Nyquist frequency', 'hp', 3000, 0.7, 24000, 1],
    ['a high-pass stops DC', 'hp', 3000, 0.7, 0, 0],
    ['a Butterworth low-pass is 3 dB down at its corner', 'lp', 1000, Math.SQRT1_2, 1000, Math.SQRT1_2],
  ] as const)('%s', (_name, type, f0, q, f, expected) => {
    expect(responseAt(type, f0, q, 48000, f)).toBeCloseTo(expected, 9);
  });
});
