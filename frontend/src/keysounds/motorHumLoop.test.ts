import { describe, expect, it } from 'vitest';
import { motorHumLoop } from './motorHumLoop';
import { magnitudeAt, peakOf } from './testing/spectrum';

describe('motorHumLoop', () => {
  it.each([8000, 44100, 48000])('lasts exactly two seconds at %d Hz and peaks at 1', (rate) => {
    const hum = motorHumLoop(rate);
    expect(hum.length).toBe(2 * rate);
    expect(peakOf(hum)).toBeCloseTo(1, 6);
  });

  it('hums on the motor harmonics in their proportions over the whir of the band-passed noise', () => {
    const rate = 8000;
    const hum = motorHumLoop(rate);
    const harmonics = [[60, 0.25], [120, 1], [180, 0.3], [240, 0.35], [360, 0.18], [480, 0.1]] as const;
    const strongest = magnitudeAt(hum, 120, rate);
    for (const [f, amp] of harmonics) {
      const m = magnitudeAt(hum, f, rate);
      expect(m / strongest).toBeGreaterThan(amp * 0.75);
      expect(m / strongest).toBeLessThan(amp * 1.25);
      expect(m).toBeGreaterThan(2 * Math.max(magnitudeAt(hum, f - 7, rate), magnitudeAt(hum, f + 7, rate)));
    }
    // The whir itself: noise around 420 Hz well above the noise far from it.
    const whir = (f: number) => magnitudeAt(hum, f, rate);
    expect(whir(400) + whir(440) + whir(500)).toBeGreaterThan(3 * (whir(2500) + whir(3000) + whir(3500)));
  });

  it('runs on from its end into its start', () => {
    const hum = motorHumLoop(48000);
    let largestStep = 0;
    for (let k = 1; k < hum.length; k++) largestStep = Math.max(largestStep, Math.abs(hum[k] - hum[k - 1]));
    expect(Math.abs(hum[0] - hum[hum.length - 1])).toBeLessThan(largestStep);
  });

  it('is the same loop every time', () => {
    expect(motorHumLoop(16000)).toEqual(motorHumLoop(16000));
  });
});
