import { carriageX } from '../headphoneStage';
import type { CrackEntry, KeySoundRenderer, Resonance } from '../keySoundRenderer';
import type { StrikeContext } from '../strikeContext';
import type { VoiceRecipe } from './voiceRecipe';
import { jitteredSeconds as J } from './voiceRecipe';

/** The crack of the electric machine's typebar on the platen. */
export const electricTypebarCracks: readonly CrackEntry[] = [
  ['bp', 6650, 3, 1.1, 1],
  ['bp', 3850, 6, 1.3, 0.55],
  ['bp', 5280, 8, 1, 0.4],
  ['hp', 8000, 0.7, 0.6, 0.25],
];

/** The body of the electric machine. */
export const electricModes: readonly Resonance[] = [
  [158, 7, 0.35],
  [369, 9, 1, 1, 2],
  [451, 7, 0.7, 2, 1],
  [586, 6, 0.6, 3, 1],
  [738, 5, 0.5, 2, 2],
  [914, 4, 0.45, 1, 1],
];

/** Seconds the electric carriage takes to return from caret column `col`. */
export function electricCarriageTime(c: StrikeContext): number {
  return 0.08 + Math.min(60, c.col) * 0.0032;
}

function cycleClutch(r: KeySoundRenderer, c: StrikeContext, time: number, gain = 0.08): void {
  r.mark(time, 'cycle clutch');
  r.crack(time, [['bp', 2000, 1.5, 0.6, 1]], c, gain);
  r.impact(time, { w: 0.1, res: [[600, 3, 0.4]] }, c, gain);
}

function carriageStep(r: KeySoundRenderer, c: StrikeContext, time: number, label: string, gain: number): void {
  r.mark(time, label);
  r.crack(time, [['bp', 3800, 3, 0.8, 1], ['bp', 6600, 3, 0.6, 0.6]], c, gain);
  r.impact(time, { w: 0.1, res: [[369, 6, 0.6], [586, 4, 0.4]] }, c, gain * 0.6);
}

function carriageReturn(r: KeySoundRenderer, c: StrikeContext): void {
  cycleClutch(r, c, 0.012, 0.12);
  const t1 = 0.02;
  const T = electricCarriageTime(c);
  r.mark(t1, 'carriage return');
  r.sweep = { from: t1 + r.base, to: t1 + T + r.base, x0: carriageX(c.col), x1: carriageX(0) };
  r.noise(
    t1,
    {
      type: 'bp',
      f: 500 * c.P,
      f1: 800 * c.P,
      q: 1.5,
      len: T,
      g: 0.06 * c.A,
      env: (t, len) => Math.min(1, t / 0.015) * Math.min(1, (len - t) / 0.02 + 0.3),
    },
    c,
  );
  const t2 = t1 + T;
  r.mark(t2, 'margin stop');
  r.crack(t2, [['bp', 3850, 2, 2, 1], ['bp', 6600, 2, 1.4, 0.7]], c, 0.5);
  r.impact(
    t2,
    { w: 0.25, n: 0.5, nt: 0.8, res: [[80, 30, 1], [158, 20, 0.7], [369, 15, 0.8], [586, 8, 0.5], [914, 5, 0.4]] },
    c,
    0.5,
  );
  r.mark(t2 + 0.03, 'index (line feed)');
  r.tick(t2 + 0.03, 3000, 0.3, c);
  r.tick(t2 + 0.038, 3000, 0.25, c);
}

/** A loud electric typing machine: the motor's clutch drives every stroke, so the force never varies with speed. */
export const electricVoice: VoiceRecipe = {
  fixedForce: true,
  dur: (kind, c) => (kind === 'return' ? 0.2 + electricCarriageTime(c) + 0.4 : 0.3),
  press(r, c) {
    r.mark(0, 'key');
    r.crack(0, [['hp', 2500, 0.7, 0.3, 1]], c, 0.03);
    switch (c.kind) {
      case 'char': {
        cycleClutch(r, c, J(c, 10, 0.4));
        const t1 = J(c, 26, 0.5);
        r.mark(t1, 'typebar strike');
        r.crack(t1, electricTypebarCracks, c, 1);
        r.impact(t1, { w: 0.08, n: 0.3, nt: 0.4, res: electricModes }, c, 0.08);
        carriageStep(r, c, t1 + J(c, 30, 1.5), 'carriage step', 0.06);
        if (c.bell) r.bell(t1 + 0.04, c);
        break;
      }
      case 'space': {
        cycleClutch(r, c, J(c, 10, 0.4));
        const t1 = J(c, 22, 0.6);
        carriageStep(r, c, t1, 'carriage step', 0.5);
        if (c.bell) r.bell(t1 + 0.02, c);
        break;
      }
      case 'backspace': {
        cycleClutch(r, c, J(c, 10, 0.4));
        const t1 = J(c, 21, 0.6);
        r.mark(t1, 'carriage back');
        r.crack(t1, [['bp', 3850, 3, 1.2, 1], ['bp', 2200, 2, 1.4, 0.6]], c, 0.4);
        r.impact(t1, { w: 0.12, n: 0.3, nt: 0.5, res: electricModes }, c, 0.3);
        break;
      }
      case 'return':
        carriageReturn(r, c);
        break;
    }
  },
  release(r, c) {
    if (c.kind !== 'char') return;
    r.mark(0, 'key returns');
    r.crack(0, [['hp', 3000, 0.7, 0.3, 1]], c, 0.02);
  },
  shift(r, c, down) {
    const t1 = J(c, 8, 0.5);
    const g = down ? 0.35 : 0.25;
    r.mark(t1, down ? 'basket shifts to caps' : 'basket shifts back');
    r.crack(t1, [['bp', 2500, 1.5, 1.5, 0.5]], c, g);
    r.impact(t1, { w: 0.3, n: 0.3, nt: 1, res: [[158, 15, 0.6], [369, 10, 0.6], [586, 6, 0.4], [914, 4, 0.3]] }, c, g);
  },
};
