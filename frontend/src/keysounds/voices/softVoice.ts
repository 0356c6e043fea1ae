import type { Resonance } from '../keySoundRenderer';
import type { VoiceRecipe } from './voiceRecipe';
import { jitteredSeconds as J } from './voiceRecipe';

/** The body of the soft keyboard. */
export const softModes: readonly Resonance[] = [
  [180, 6, 0.6],
  [620, 4, 0.35, 1, 1],
  [1180, 3, 0.35, 2, 1],
  [1960, 2.2, 0.3, 1, 2],
];

const frequencyScale: Partial<Record<string, number>> = { space: 0.62, return: 0.78, backspace: 0.88 };
const gainScale: Partial<Record<string, number>> = { return: 1.12, backspace: 1.05, space: 1.1 };

/** A soft computer keyboard: a muffled touch, then the key lands on its plate. */
export const softVoice: VoiceRecipe = {
  press(r, c) {
    const v = c.vel;
    const fr = frequencyScale[c.kind] ?? 1;
    const g = gainScale[c.kind] ?? 1;
    r.mark(0, 'touch peak');
    r.crack(0, [['bp', 2600, 1, 0.6, 0.35]], c, v);
    // Harder strikes land sooner.
    const t1 = Math.max(3.5, c.J(7, 1.5) - (v - 0.9) * 8) / 1000;
    r.mark(t1, 'hit peak (plate)');
    const F = 3600 * fr * (0.9 + 0.2 * c.x);
    r.crack(t1, [['bp', F, 1.6, 1, 1], ['bp', 0.7 * F, 2, 1.2, 0.5], ['hp', 6000, 0.7, 0.35, 0.2]], c, g * v);
    r.impact(t1, { w: 0.2, n: 0.3, nt: 0.5, res: softModes, fs: fr, ts: c.kind === 'space' ? 1.5 : 1 }, c, 0.3 * g * v);
    if (c.kind === 'space' || c.kind === 'return') {
      const t2 = t1 + J(c, 2.4, 0.8);
      r.mark(t2, 'stabilizer, far end');
      r.crack(t2, [['bp', 0.9 * F, 1.6, 0.8, 0.45]], c, v);
      r.impact(t2, { w: 0.2, res: softModes.slice(0, 2), fs: fr }, c, 0.3 * v);
    }
  },
  release(r, c) {
    const long = c.kind === 'space' || c.kind === 'return';
    r.mark(0, 'release peak');
    r.crack(0, [['bp', long ? 3000 : 4000, 1.6, 0.7, 1]], c, long ? 0.4 : 0.28);
    r.impact(0, { w: 0.2, res: softModes.slice(0, 2), fs: long ? 0.7 : 1 }, c, long ? 0.2 : 0.1);
  },
};
