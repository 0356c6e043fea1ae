import { buttonVoice } from './buttonVoice';
import { electricVoice } from './electricVoice';
import { manualVoice } from './manualVoice';
import { softVoice } from './softVoice';
import type { VoiceId, VoiceRecipe } from './voiceRecipe';

export type { VoiceId, VoiceRecipe } from './voiceRecipe';

/** The recipe of every voice, in the order of the built-in sounds. */
export const voiceRecipes: Readonly<Record<VoiceId, VoiceRecipe>> = {
  manual: manualVoice,
  electric: electricVoice,
  soft: softVoice,
  button: buttonVoice,
};

/** The voices, in the order of the built-in sounds. */
export const voiceIds: readonly VoiceId[] = ['manual', 'electric', 'soft', 'button'];
