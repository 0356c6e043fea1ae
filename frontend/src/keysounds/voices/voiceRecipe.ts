import type { KeySoundRenderer } from '../keySoundRenderer';
import type { StrikeContext, StrikeKind } from '../strikeContext';

/** The four synthesis recipes. */
export type VoiceId = 'manual' | 'electric' | 'soft' | 'button';

/** Which events make up one strike of a voice, for key-down, key-up and the Shift key. */
export interface VoiceRecipe {
  press(r: KeySoundRenderer, c: StrikeContext): void;
  release(r: KeySoundRenderer, c: StrikeContext): void;
  /** The Shift key; a voice without it keeps Shift silent. */
  shift?(r: KeySoundRenderer, c: StrikeContext, down: boolean): void;
  /** Length of the strike's buffer in seconds; 0.3 s when absent. */
  dur?(kind: StrikeKind, c: StrikeContext): number;
  /** The strike force does not follow the typing speed. */
  readonly fixedForce?: boolean;
}

/** The context's jittered time `J`(value, spread), given and answered in ms, as seconds. */
export function jitteredSeconds(c: StrikeContext, ms: number, spread: number): number {
  return c.J(ms, spread) / 1000;
}
