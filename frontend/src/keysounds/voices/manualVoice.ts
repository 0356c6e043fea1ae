import { carriageX } from '../headphoneStage';
import type { CrackEntry, KeySoundRenderer, Resonance } from '../keySoundRenderer';
import type { StrikeContext } from '../strikeContext';
import type { VoiceRecipe } from './voiceRecipe';
import { jitteredSeconds as J } from './voiceRecipe';

/** The crack of a type slug on the paper. */
export const manualSlugCracks: readonly CrackEntry[] = [
  ['hp', 3500, 0.7, 1.4, 0.5],
  ['bp', 8200, 1.3, 1.6, 0.7],
  ['bp', 5500, 1.2, 1.4, 0.35],
  ['bp', 2700, 2, 1.2, 0.6],
  ['bp', 1400, 1.5, 1.5, 0.3],
];

/** The body of the manual machine. */
export const manualModes: readonly Resonance[] = [
  [100, 22, 1],
  [176, 14, 0.4, 1, 1],
  [311, 16, 0.9, 1, 2],
  [381, 12, 0.6, 3, 1],
  [475, 9, 0.35, 2, 2],
  [896, 5, 0.6, 1, 1],
  [1002, 4.5, 0.6, 2, 1],
  [1453, 3, 0.3, 3, 1],
];

/** Seconds the manual carriage slides back from caret column `col`. */
export function manualCarriageTime(c: StrikeContext): number {
  return Math.min(0.5, 0.06 + Math.min(60, c.col) * 0.006);
}

function escapement(r: KeySoundRenderer, c: StrikeContext, time: number, k = 1): void {
  r.mark(time, 'escapement (carriage steps)');
  r.crack(time, [['bp', 5000, 1.5, 0.6, 1], ['hp', 8000, 0.7, 0.3, 0.3]], c, 0.22 * k);
  r.impact(time, { w: 0.1, n: 0.3, nt: 0.4, res: [[176, 10, 0.5], [381, 8, 0.5], [896, 4, 0.3]] }, c, 0.15 * k);
  if (c.bell) r.bell(time + 0.004, c);
}

function letter(r: KeySoundRenderer, c: StrikeContext): void {
  const v = c.vel;
  r.mark(0, 'key touch');
  r.crack(0, [['bp', 1500, 0.8, 1, 1]], c, 0.03);
  // Softer strikes, and keys further right, land later.
  const t1 = J(c, 16 + (1 - v) * 14 + 4 * c.x, 1.5);
  r.mark(t1, 'type slug hits paper');
  r.crack(t1, manualSlugCracks, c, 1.5 * v * v);
  r.impact(t1, { w: 0.1 + (1.1 - v) * 0.15, n: 0.4, nt: 0.5, res: manualModes }, c, 0.15 * v);
  r.noise(t1 + 0.002, { type: 'lp', f: 500, q: 0.7, a: 0.002, tau: 0.03, g: 0.025 * v * c.A }, c);
  const t2 = t1 + J(c, 6, 1.5);
  r.mark(t2, 'typebar rebound');
  r.crack(t2, [['bp', 6000, 1.2, 0.6, 1]], c, 0.12 * v);
}

function spaceBar(r: KeySoundRenderer, c: StrikeContext): void {
  const v = c.vel;
  r.mark(0, 'space bar down');
  r.crack(0, [['bp', 1800, 1, 1.5, 1]], c, 0.4 * v);
  r.impact(
    0,
    { w: 0.4, n: 0.3, nt: 0.8, res: [[120, 18, 0.6], [190, 12, 0.5], [450, 8, 0.4], [900, 4, 0.2]] },
    c,
    0.6 * v,
  );
}

function backspace(r: KeySoundRenderer, c: StrikeContext): void {
  const v = c.vel;
  r.mark(0, 'lever');
  r.impact(0, { w: 0.3, res: [[520, 6, 0.4], [1350, 3, 0.3]] }, c, 0.12 * v);
  const t1 = J(c, 18, 2);
  r.mark(t1, 'carriage pushed back');
  r.crack(t1, [['bp', 3200, 1.5, 1.4, 1], ['hp', 6000, 0.7, 0.6, 0.3]], c, 0.45 * v);
  r.impact(t1, { w: 0.15, n: 0.4, nt: 0.5, res: manualModes, ts: 0.8 }, c, 0.35 * v);
}

function carriageReturn(r: KeySoundRenderer, c: StrikeContext): void {
  r.mark(0, 'return lever');
  r.crack(0, [['bp', 1500, 1, 1.5, 1]], c, 0.15);
  r.impact(0, { w: 0.3, n: 0.3, nt: 0.6, res: [[330, 8, 0.4], [900, 4, 0.3]] }, c, 0.2);

  const t1 = J(c, 40, 4);
  r.mark(t1, 'line-space ratchet');
  for (let i = 0; i < 3; i++) r.tick(t1 + i * J(c, 9, 1), 3600, 0.35 - 0.07 * i, c);

  const t2 = t1 + 0.03;
  const T = manualCarriageTime(c);
  r.mark(t2, 'carriage slides');
  r.sweep = { from: t2 + r.base, to: t2 + T + r.base, x0: carriageX(c.col), x1: carriageX(0) };
  r.noise(
    t2,
    {
      type: 'lp',
      f: 700 * c.P,
      f1: 450 * c.P,
      q: 0.9,
      len: T,
      g: 0.05 * c.A,
      env: (t, len) => Math.min(1, t / 0.025) * Math.min(1, (len - t) / 0.04 + 0.4),
    },
    c,
  );
  // Ratchet clicks along the slide, densest mid-travel (300 a second), sparsest at the ends (80).
  for (let p = 0.004; p < T - 0.004; ) {
    const s = Math.sin(Math.PI * (p / T)) ** 0.6;
    r.tick(t2 + p, 3200 * (1 + (2 * c.r() - 1) * 0.05), 0.03 + 0.07 * s, c);
    p += (1 / (80 + 220 * s)) * (1 + (2 * c.r() - 1) * 0.15 * c.jit);
  }

  const t3 = t2 + T;
  r.mark(t3, 'margin stop');
  r.crack(t3, [['hp', 2500, 0.7, 2.5, 0.6], ['bp', 6500, 1.2, 2, 0.5]], c, 1);
  r.impact(
    t3,
    {
      w: 0.35,
      n: 0.5,
      nt: 1,
      res: [[70, 45, 1], [100, 35, 0.9], [176, 22, 0.6], [311, 20, 0.6], [381, 15, 0.5], [475, 12, 0.4], [896, 6, 0.3], [1453, 4, 0.2]],
    },
    c,
    0.9,
  );
}

const presses: Partial<Record<string, (r: KeySoundRenderer, c: StrikeContext) => void>> = {
  char: letter,
  space: spaceBar,
  backspace,
  return: carriageReturn,
};

/**
 * A manual typing machine: the key drives the slug to the paper on the way
 * down; the carriage steps (the escapement) only as the key comes back up, so
 * the recipe places its own release.
 */
export const manualVoice: VoiceRecipe = {
  dur: (kind, c) => (kind === 'return' ? 0.2 + manualCarriageTime(c) + 0.5 : 0.35),
  press(r, c) {
    presses[c.kind]?.(r, c);
    if (c.withRelease) {
      r.base = J(c, c.kind === 'space' ? 70 : 55, 12);
      manualVoice.release(r, c);
      r.base = 0;
    }
  },
  release(r, c) {
    switch (c.kind) {
      case 'char':
        escapement(r, c, 0);
        break;
      case 'space':
        escapement(r, c, 0, 1.15);
        break;
      case 'backspace':
        r.mark(0, 'lever returns');
        r.tick(0, 2600, 0.12, c);
        break;
    }
  },
  shift(r, c, down) {
    const t1 = down ? J(c, 12, 2) : 0;
    const g = down ? 0.7 : 0.9;
    r.mark(t1, down ? 'type segment lifts' : 'segment drops');
    r.crack(t1, [['bp', 2000, 1, 2, 0.4]], c, g);
    r.impact(t1, { w: 0.5, n: 0.3, nt: 1, res: [[90, 30, 0.7], [150, 20, 0.5], [430, 10, 0.3], [1020, 4, 0.15]] }, c, g);
  },
};
