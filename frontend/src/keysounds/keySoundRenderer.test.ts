import { describe, expect, it } from 'vitest';
import { bellFundamental, bellModes, KeySoundRenderer } from './keySoundRenderer';
import { seededRandom } from './seededRandom';
import { strikeContext } from './strikeContext';
import { magnitudeAt, peakOf } from './testing/spectrum';

const context = (seed = 5, jit = 1) => strikeContext({ kind: 'char', seed, jit });

describe('strikeContext', () => {
  it('draws the pitch, then the amplitude factor, from the strike generator', () => {
    const r = seededRandom(9);
    const [u1, u2] = [r(), r()];
    const c = strikeContext({ kind: 'char', seed: 9, jit: 2 });
    expect(c.P).toBe(1 + 0.015 * (2 * u1 - 1) * 2);
    expect(c.A).toBe(1 + 0.05 * (2 * u2 - 1) * 2);
  });

  it('answers nominal times with no variation, yet advances its generator', () => {
    const c = context(3, 0);
    expect([c.P, c.A, c.J(26, 0.5), c.J(0, 10)]).toEqual([1, 1, 26, 0]);
    const r = seededRandom(3);
    for (let i = 0; i < 4; i++) r();
    expect(c.r()).toBe(r());
  });

  it.each([
    [100, 2],
    [-3, 0],
    [Infinity, 2],
    [Number.NaN, 1],
    [undefined, 1],
  ])('holds the variation %s at %s', (jit, expected) => {
    expect(strikeContext({ kind: 'char', jit, seed: 1 }).jit).toBe(expected);
  });
});

describe('KeySoundRenderer', () => {
  it('sizes its buffer by the duration and places events at their rounded start sample', () => {
    const r = new KeySoundRenderer(48000, 0.3);
    expect(r.buf.length).toBe(14400);
    r.base = 0.01;
    r.impact(0.00001, { w: 0.2, res: [[500, 5, 1]] }, context(), 1);
    const first = r.buf.findIndex((s) => s !== 0);
    expect(first).toBe(480);
    r.mark(0.002, 'touch');
    expect(r.marks).toEqual([{ t: 0.012, label: 'touch' }]);
  });

  it('skips noise, impacts and modes that would start at or past the end, without drawing', () => {
    const r = new KeySoundRenderer(8000, 0.1);
    const c = context();
    const before = strikeContext({ kind: 'char', seed: 5 }).r;
    r.noise(0.1, { f: 1000, g: 1 }, c);
    r.mode(0.2, 1000, 0.1, 1, c);
    expect(peakOf(r.buf)).toBe(0);
    expect(c.r()).toBe(before());
  });

  it.each([8000, 16000])(
    'leaves out band- and high-pass noise and resonances at or above 0.45 of %d Hz, and holds a low-pass there',
    (rate) => {
      const limit = 0.45 * rate;
      const c = context();
      const r = new KeySoundRenderer(rate, 0.2);
      r.noise(0, { type: 'bp', f: limit, q: 1.3, g: 1 }, c);
      r.noise(0, { type: 'hp', f: 1.8 * 6200, q: 0.7, g: 1 }, c);
      r.noise(0, { type: 'bp', f: 8200, q: 1.3, g: 1, len: 0.1 }, c);
      r.mode(0, limit, 0.2, 1, c);
      r.impact(0, { w: 0.1, res: [[limit / c.P / 0.994, 5, 1], [rate, 5, 1]] }, c, 1);
      expect(peakOf(r.buf)).toBe(0);
      r.noise(0, { type: 'lp', f: rate, q: 0.7, a: 0.002, tau: 0.03, g: 1 }, c);
      expect(r.buf.every(Number.isFinite)).toBe(true);
      expect(peakOf(r.buf)).toBeGreaterThan(0);
      expect(peakOf(r.buf)).toBeLessThan(2);
    },
  );

  it('rings the bell with its five partials over the fundamental it draws', () => {
    const rate = 48000;
    const c = context(11, 0);
    const r = new KeySoundRenderer(rate, 1);
    const u = seededRandom(11);
    u();
    u();
    const B = bellFundamental * (1 + (2 * u() - 1) * 0.005);
    r.bell(0, c);
    expect(r.marks.map((m) => m.label)).toEqual(['bell']);
    const partials = [...new Set(bellModes.map(([ratio]) => Math.round(B * ratio)))];
    const between = [0.8, 1.6, 3.3, 3.8, 5].map((k) => Math.round(B * k));
    const floor = Math.max(...between.map((f) => magnitudeAt(r.buf, f, rate)));
    for (const f of partials) expect(magnitudeAt(r.buf, f, rate)).toBeGreaterThan(20 * floor);
    // A partial detuned by 1 % is far off its peak.
    expect(magnitudeAt(r.buf, B * 1.01, rate)).toBeLessThan(magnitudeAt(r.buf, B, rate) / 5);
  });

  describe('finish', () => {
    it('keeps 10 ms after the last audible sample and fades the last 8 ms linearly to 0', () => {
      const rate = 10000;
      const r = new KeySoundRenderer(rate, 0.3);
      r.buf.fill(0.5, 0, 1000);
      r.buf[1000] = 0.00021;
      // Quieter than audible from here to the end of the buffer.
      r.buf.fill(0.0001, 1001);
      const out = r.finish();
      expect(out.length).toBe(1100);
      const fade = 80;
      for (let o = 0; o < fade; o++) expect(out[out.length - 1 - o]).toBeCloseTo((0.0001 * o) / fade, 9);
      expect(out[out.length - 1]).toBe(0);
      expect(out[out.length - 1 - fade]).toBe(r.buf[1100 - 1 - fade]);
    });

    it('never answers more samples than the buffer holds, and ends at 0', () => {
      const r = new KeySoundRenderer(1000, 0.05);
      r.buf.fill(1);
      const out = r.finish();
      expect(out.length).toBe(50);
      expect(out[49]).toBe(0);
      expect(out[41]).toBe(1);
    });

    it('answers a short faded stub for a silent buffer', () => {
      const out = new KeySoundRenderer(1000, 0.5).finish();
      expect(out.length).toBe(10);
      expect(peakOf(out)).toBe(0);
    });
  });

  it('adds the room echo only after the early reflections begin, and keeps its tail', () => {
    const rate = 48000;
    const dry = new KeySoundRenderer(rate, 0.5);
    const wet = new KeySoundRenderer(rate, 0.5);
    for (const r of [dry, wet]) r.impact(0, { w: 0.2, res: [[800, 3, 1]] }, context(2, 0), 1);
    wet.room(0.5);
    const firstTap = Math.floor(0.0023 * rate);
    for (let k = 0; k < firstTap; k++) expect(wet.buf[k]).toBe(dry.buf[k]);
    expect(wet.buf[firstTap + 5]).not.toBe(dry.buf[firstTap + 5]);
    expect(wet.finish().length).toBeGreaterThan(dry.finish().length + 0.04 * rate);
  });
});
