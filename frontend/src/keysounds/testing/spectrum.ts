// Spectral measures for the synthesis tests.

/** Magnitude of `samples` at `frequency` Hz (a single-bin DFT with a Hann window). */
export function magnitudeAt(samples: ArrayLike<number>, frequency: number, rate: number): number {
  const n = samples.length;
  const w = (2 * Math.PI * frequency) / rate;
  let re = 0;
  let im = 0;
  for (let k = 0; k < n; k++) {
    const hann = 0.5 - 0.5 * Math.cos((2 * Math.PI * k) / (n - 1));
    re += samples[k] * hann * Math.cos(w * k);
    im -= samples[k] * hann * Math.sin(w * k);
  }
  return Math.hypot(re, im);
}

/** The power-weighted mean frequency of `samples`, from a DFT over bins of `step` Hz up to half the rate. */
export function spectralCentroid(samples: ArrayLike<number>, rate: number, step = 50): number {
  let weighted = 0;
  let total = 0;
  for (let f = step; f < rate / 2; f += step) {
    const power = magnitudeAt(samples, f, rate) ** 2;
    weighted += f * power;
    total += power;
  }
  return weighted / total;
}

/** The largest magnitude among `channels`. */
export function peakOf(...channels: ArrayLike<number>[]): number {
  let peak = 0;
  for (const c of channels) for (let i = 0; i < c.length; i++) peak = Math.max(peak, Math.abs(c[i]));
  return peak;
}
