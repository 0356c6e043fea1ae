import { KeySoundRenderer, type KeySoundRender } from './keySoundRenderer';
import { strikeContext, type StrikeContext, type StrikeDirection, type StrikeInput } from './strikeContext';
import { voiceRecipes, type VoiceId, type VoiceRecipe } from './voices';

const defaultDuration = 0.3;
const bellDuration = 2.4;
const bellAllowance = 2.2;
const roomAllowance = 0.3;

/** The largest magnitude among the render's samples, both ears included. */
function peakOf(render: KeySoundRender): number {
  let peak = 0;
  for (const channel of render.stereo ? [render.stereo.left, render.stereo.right] : [render.samples]) {
    for (let i = 0; i < channel.length; i++) peak = Math.max(peak, Math.abs(channel[i]));
  }
  return peak;
}

/** Scales `render` down so that its peak does not pass `limit`; a render within it comes back as it is. */
function limitedTo(render: KeySoundRender, limit: number): KeySoundRender {
  const peak = peakOf(render);
  if (peak <= limit) return render;
  const scale = limit / peak;
  const channels = render.stereo ? [render.samples, render.stereo.left, render.stereo.right] : [render.samples];
  for (const channel of channels) for (let i = 0; i < channel.length; i++) channel[i] *= scale;
  return render;
}

/**
 * Seconds of buffer a strike gets before it is trimmed: the recipe's length
 * (2.4 s for the bell alone), with room for a ringing margin bell and for the
 * room's echo.
 */
export function strikeDuration(recipe: VoiceRecipe, c: StrikeContext, room: number): number {
  const duration =
    c.kind === 'bell'
      ? bellDuration
      : (recipe.dur ? recipe.dur(c.kind, c) : defaultDuration) + (c.bell ? bellAllowance : 0);
  return room > 0 ? duration + roomAllowance : duration;
}

/** One strike as the voice's recipe makes it, before any limit. */
function renderStrike(
  voice: VoiceId,
  direction: StrikeDirection,
  input: StrikeInput,
  rate: number,
): KeySoundRender | null {
  const recipe = Object.hasOwn(voiceRecipes, voice) ? voiceRecipes[voice] : undefined;
  if (!recipe) throw new RangeError(`unknown key-sound voice ${JSON.stringify(voice)}`);
  const c = strikeContext(input);
  if (recipe.fixedForce) c.vel = 1 + (2 * c.r() - 1) * 0.02 * c.jit;
  const room = Math.min(1, Math.max(0, input.room ?? 0)) || 0;
  const r = new KeySoundRenderer(rate, strikeDuration(recipe, c, room));

  if (c.kind === 'bell') {
    r.bell(0, c);
  } else if (c.kind === 'shift') {
    if (!recipe.shift) return null;
    recipe.shift(r, c, direction === 'down');
  } else if (direction === 'down') {
    recipe.press(r, c);
    if (c.withRelease && voice !== 'manual') {
      r.base = c.J(70, 15) / 1000;
      recipe.release(r, c);
      r.base = 0;
    }
  } else {
    recipe.release(r, c);
  }
  if (r.marks.length === 0) return null;

  if (input.binaural) return r.spatial(voice, direction, c, room);
  r.room(room);
  return { samples: r.finish(), marks: r.marks };
}

/**
 * Renders one strike of `voice` at `rate` samples a second: key-down or key-up
 * of `input`'s kind, mono (with the room echo) or, when `input.binaural` is
 * set, for headphones. Answers null when the strike makes no sound.
 *
 * The samples are played scaled by `voiceGain`; a strike loud enough to pass
 * full scale then (a carriage return at full weight and room, or at the low
 * rates whose letters lose their high cracks) is scaled down as a whole, so
 * that played at full volume no sample, room echo and headphone stage
 * included, lies outside [−1, 1]. Every other strike comes back as rendered.
 */
export function renderKeySound(
  voice: VoiceId,
  direction: StrikeDirection,
  input: StrikeInput,
  rate: number,
): KeySoundRender | null {
  const render = renderStrike(voice, direction, input, rate);
  return render && limitedTo(render, 1 / voiceGain(voice, rate));
}

const gains = new Map<string, number>();

/**
 * The factor that brings `voice`'s plain letter strike at `rate` to a peak of
 * 0.5; rendered once per voice and rate for the life of the page.
 */
export function voiceGain(voice: VoiceId, rate: number): number {
  const key = `${voice}@${rate}`;
  let gain = gains.get(key);
  if (gain === undefined) {
    const reference = renderStrike(voice, 'down', { kind: 'char', seed: 1, jit: 0, vel: 1 }, rate);
    const peak = reference ? peakOf(reference) : 0;
    if (!(peak > 0)) throw new Error(`the reference strike of ${voice} at ${rate} Hz is silent`);
    gain = 0.5 / peak;
    gains.set(key, gain);
  }
  return gain;
}
