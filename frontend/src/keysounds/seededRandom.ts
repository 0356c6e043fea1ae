/** A source of uniform draws in [0, 1); each call is the next draw. */
export type RandomSource = () => number;

/**
 * The Mulberry32 generator seeded with `seed` taken as an unsigned 32-bit
 * integer: the same seed always answers the same sequence of draws.
 */
export function seededRandom(seed: number): RandomSource {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let z = Math.imul(state ^ (state >>> 15), state | 1);
    z ^= z + Math.imul(z ^ (z >>> 7), z | 61);
    return ((z ^ (z >>> 14)) >>> 0) / 4294967296;
  };
}

/** A fresh seed from the page's general random source. */
export function freshSeed(): number {
  return Math.floor(Math.random() * 4294967296) >>> 0;
}
