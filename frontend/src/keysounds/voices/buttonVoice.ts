import type { VoiceRecipe } from './voiceRecipe';
import { jitteredSeconds as J } from './voiceRecipe';

/** A push-button computer keyboard: a dome that snaps, then the key bottoms out. */
export const buttonVoice: VoiceRecipe = {
  press(r, c) {
    const v = c.vel;
    const long = c.kind === 'space' || c.kind === 'return';
    r.mark(0, 'touch');
    r.crack(0, [['hp', 3000, 0.7, 0.3, 0.15]], c, v);
    const t1 = J(c, 2.2, 0.6);
    r.mark(t1, 'dome snap');
    r.crack(t1, [['bp', 4600, 1.4, 0.7, 1], ['hp', 7500, 0.7, 0.4, 0.4]], c, v);
    const t2 = t1 + J(c, 5, 1.2);
    r.mark(t2, 'bottom-out');
    const s = long ? 0.6 : c.kind === 'backspace' ? 0.82 : 1;
    r.crack(t2, [['bp', 2400 * s, 1.2, 0.8, 0.4]], c, v);
    r.impact(
      t2,
      { w: 0.2, n: 0.3, nt: 0.6, res: [[220, 7, 0.6], [900, 3, 0.4, 1, 1], [1700, 2, 0.3, 2, 1]], fs: s },
      c,
      0.3 * v * (long ? 1.2 : 1),
    );
    if (long) {
      const t3 = t2 + J(c, 1.6, 0.5);
      r.mark(t3, 'stabilizer');
      r.tick(t3, 6200, 0.3, c);
    }
  },
  release(r, c) {
    r.mark(0, 'dome restores');
    r.crack(0, [['bp', 5200, 1.4, 0.5, 0.5], ['hp', 8000, 0.7, 0.3, 0.2]], c, 1);
    const t1 = J(c, 4, 1);
    r.mark(t1, 'top-out');
    r.crack(t1, [['bp', 2600, 1.2, 0.6, 0.2]], c, 1);
    r.impact(t1, { w: 0.15, res: [[260, 5, 0.4], [1300, 2, 0.3, 1, 1]] }, c, 0.25);
  },
};
