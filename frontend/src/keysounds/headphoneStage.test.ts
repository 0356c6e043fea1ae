import { describe, expect, it } from 'vitest';
import { carriageX, earFilter, renderBinaural, sampleAt, sourcePosition, stereoRoom } from './headphoneStage';
import { renderKeySound } from './renderKeySound';
import { peakOf } from './testing/spectrum';

describe('carriageX', () => {
  it.each([
    [-5, 0.075],
    [0, 0.075],
    [30, 0],
    [52, -0.055],
    [60, -0.075],
    [200, -0.075],
  ])('puts the carriage of column %d at %d m', (col, x) => {
    expect(carriageX(col)).toBeCloseTo(x, 12);
  });
});

describe('sourcePosition', () => {
  it.each([
    ['soft', 'bell', 'down', 0, 0, 50, { x: 0.14, y: -0.26, z: -0.5 }],
    ['manual', 'space', 'up', 0.2, 0.2, 50, { x: 0, y: -0.36, z: -0.34 }],
    ['electric', 'shift', 'down', 0.9, 0.7, 50, { x: -0.13, y: -0.35, z: -0.36 }],
    ['manual', 'char', 'down', 0.9, 0.1, 52, { x: 0, y: -0.27, z: -0.46 }],
    ['manual', 'char', 'up', 0.9, 0.1, 52, { x: -0.055, y: -0.27, z: -0.5 }],
    ['electric', 'return', 'down', 0.9, 0.5, 0, { x: 0.075, y: -0.27, z: -0.5 }],
    ['button', 'char', 'down', 1, 0, 52, { x: 0.15, y: -0.34, z: -0.46 }],
    ['soft', 'space', 'down', 6.6 / 15, 1, 52, { x: (6.6 / 15 - 0.5) * 0.3, y: -0.34, z: -0.36 }],
  ] as const)('places %s %s (%s) at x %d, y %d, column %d', (voice, kind, direction, x, y, col, expected) => {
    const p = sourcePosition(voice, kind, direction, x, y, col);
    expect(p.x).toBeCloseTo(expected.x, 12);
    expect(p.y).toBeCloseTo(expected.y, 12);
    expect(p.z).toBeCloseTo(expected.z, 12);
  });
});

describe('earFilter', () => {
  it('treats both ears alike for a source straight ahead', () => {
    const p = { x: 0, y: -0.27, z: -0.46 };
    expect(earFilter(p, -1, 48000)).toEqual(earFilter(p, 1, 48000));
  });

  it('counts a source at the head as 0.1 m away', () => {
    expect(earFilter({ x: 0, y: 0, z: 0 }, 1, 48000).gain).toBeCloseTo(4, 12);
  });

  it('delays and shadows the far ear of a source to the right', () => {
    const p = { x: 0.3, y: 0, z: 0 };
    const near = earFilter(p, 1, 48000);
    const far = earFilter(p, -1, 48000);
    expect(near.delay).toBe(0);
    // Straight out from the left ear's far side: θ = π, delay T × (π/2 + 1).
    expect(far.delay).toBeCloseTo((0.0875 / 343) * (Math.PI / 2 + 1) * 48000, 9);
    // The head-shadow filter's high-frequency gain is b0: α = 2 facing the ear.
    expect(near.b0).toBeGreaterThan(far.b0);
    expect((near.b0 + near.b1) / (1 + near.a1)).toBeCloseTo(1, 12);
  });

  it('scales the pinna delays with the rate', () => {
    const p = { x: 0.1, y: -0.2, z: -0.4 };
    const at44 = earFilter(p, 1, 44100).pinna;
    const at88 = earFilter(p, 1, 88200).pinna;
    at44.forEach((d, k) => expect(at88[k]).toBeCloseTo(2 * d, 12));
  });
});

describe('sampleAt', () => {
  it.each([
    [0, 1],
    [1.25, 2.25],
    [2.5, 1.5],
    [3, 0],
    [-0.5, 0],
    [10, 0],
  ])('reads index %d as %d', (index, value) => {
    expect(sampleAt([1, 2, 3], index)).toBeCloseTo(value, 12);
  });
});

describe('renderBinaural', () => {
  it('reaches the ear on the source side first and louder', () => {
    const click = new Float32Array(2000);
    click[100] = 1;
    const { left, right } = renderBinaural(click, 48000, { x: 0.3, y: -0.2, z: -0.3 });
    const first = (s: ArrayLike<number>) => Array.from(s).findIndex((v) => Math.abs(v) > 1e-6);
    expect(first(right)).toBeLessThan(first(left));
    expect(peakOf(right)).toBeGreaterThan(peakOf(left));
  });

  it('moves a carriage return from the left to the right ear', () => {
    const result = renderKeySound('electric', 'down', { kind: 'return', col: 60, seed: 3, jit: 0, binaural: true }, 48000);
    const { left, right } = result!.stereo!;
    const slide = result!.marks.find((m) => m.label === 'carriage return')!.t;
    const stop = result!.marks.find((m) => m.label === 'margin stop')!.t;
    const balance = (from: number, to: number) => {
      let l = 0, r = 0;
      for (let k = Math.round(from * 48000); k < Math.round(to * 48000); k++) {
        l += left[k] ** 2;
        r += right[k] ** 2;
      }
      return r / l;
    };
    const span = stop - slide;
    expect(balance(slide + 0.1 * span, slide + 0.3 * span)).toBeLessThan(1);
    expect(balance(slide + 0.7 * span, slide + 0.95 * span)).toBeGreaterThan(1);
  });
});

describe('stereoRoom', () => {
  it('gives each ear its own reflections', () => {
    const dry = new Float32Array(4800);
    dry[0] = 1;
    const left = new Float64Array(4800);
    const right = new Float64Array(4800);
    stereoRoom(left, dry, 48000, 0.5, 0);
    stereoRoom(right, dry, 48000, 0.5, 1);
    expect(left[Math.floor(0.0023 * 48000)]).toBeCloseTo(0.5 * 0.55, 9);
    expect(right[Math.floor(0.0023 * 48000)]).toBe(0);
    expect(right[Math.floor(0.0026 * 48000)]).toBeCloseTo(0.5 * 0.55, 9);
  });

  it('leaves a strike with no room the same in both ears straight ahead, and sets them apart with one', () => {
    const input = { kind: 'char' as const, seed: 2, jit: 0, binaural: true };
    const dry = renderKeySound('manual', 'down', { ...input, room: 0 }, 48000)!.stereo!;
    expect(dry.right).toEqual(dry.left);
    const wet = renderKeySound('manual', 'down', { ...input, room: 0.25 }, 48000)!.stereo!;
    expect(wet.right).not.toEqual(wet.left);
  });
});
