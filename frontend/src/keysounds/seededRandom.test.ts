import { describe, expect, it } from 'vitest';
import { seededRandom } from './seededRandom';

/** The generator written out in exact integer arithmetic, as the algorithm states it. */
function mulberry32Exact(seed: number): () => number {
  const mask = (1n << 32n) - 1n;
  let state = BigInt(seed >>> 0);
  return () => {
    state = (state + 0x6d2b79f5n) & mask;
    const s = state;
    let z = ((s ^ (s >> 15n)) * (s | 1n)) & mask;
    z = (z ^ (z + (((z ^ (z >> 7n)) * (z | 61n)) & mask))) & mask;
    return Number(z ^ (z >> 14n)) / 2 ** 32;
  };
}

describe('seededRandom', () => {
  it('answers the published Mulberry32 values for seed 1985', () => {
    const r = seededRandom(1985);
    expect([r(), r()].map((u) => u * 2 ** 32)).toEqual([3527837133, 3112574143]);
  });

  it.each([0, 1, 7, 1985, 0x7fffffff, 0x80000000, 0xffffffff, -1, 2 ** 32 + 5, 123.9])(
    'matches the exact integer form of the algorithm for seed %d',
    (seed) => {
      const fast = seededRandom(seed);
      const exact = mulberry32Exact(seed);
      for (let i = 0; i < 1000; i++) expect(fast()).toBe(exact());
    },
  );

  it('draws in [0, 1) and repeats a sequence for the same seed', () => {
    const a = seededRandom(42);
    const b = seededRandom(42);
    for (let i = 0; i < 10000; i++) {
      const u = a();
      expect(u).toBeGreaterThanOrEqual(0);
      expect(u).toBeLessThan(1);
      expect(b()).toBe(u);
    }
  });
});
