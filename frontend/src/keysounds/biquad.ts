/** The filter shapes of the synthesiser: band-pass (0 dB peak), high-pass and low-pass. */
export type FilterType = 'bp' | 'hp' | 'lp';

/** Normalised biquad coefficients [b0, b1, b2, a1, a2] (a0 divided out). */
export type BiquadCoefficients = [number, number, number, number, number];

/**
 * Filters, resonators and modes at or above this share of the sample rate are
 * left out (or, for a low-pass, held at it): near the Nyquist frequency their
 * recursions turn unstable and their sound cannot be represented anyway. At
 * 44.1 kHz and above no part of any strike comes near it; at the 8 and 16 kHz
 * of headsets many of the high cracks do.
 */
export const highestFrequencyShare = 0.45;

/** The highest frequency a filter or resonance may have at `rate`. */
export function frequencyLimit(rate: number): number {
  return highestFrequencyShare * rate;
}

/**
 * Coefficients of the cookbook biquad of `type` at frequency `f` with quality
 * `q` for sample rate `rate`; any type but "bp" and "hp" is a low-pass.
 */
export function biquadCoefficients(type: FilterType, f: number, q: number, rate: number): BiquadCoefficients {
  const w = (2 * Math.PI * f) / rate;
  const cos = Math.cos(w);
  const alpha = Math.sin(w) / (2 * q);
  const a0 = 1 + alpha;
  let b0: number, b1: number, b2: number;
  if (type === 'bp') {
    b0 = alpha;
    b1 = 0;
    b2 = -alpha;
  } else if (type === 'hp') {
    b0 = (1 + cos) / 2;
    b1 = -(1 + cos);
    b2 = (1 + cos) / 2;
  } else {
    b0 = (1 - cos) / 2;
    b1 = 1 - cos;
    b2 = (1 - cos) / 2;
  }
  return [b0 / a0, b1 / a0, b2 / a0, (-2 * cos) / a0, (1 - alpha) / a0];
}
