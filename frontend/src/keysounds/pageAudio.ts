import type { KeySoundAudioContext } from './keySoundPlayer';

/** A performance mark made when the page's audio output starts playing (a benchmark reads it). */
export const audioRunningMark = 'key sounds: audio output running';

/** A new audio context, or none when the web view has none or refuses one. */
export function newAudioContext(): KeySoundAudioContext | undefined {
  const Context = (globalThis as { AudioContext?: new (options: AudioContextOptions) => unknown }).AudioContext;
  if (!Context) return undefined;
  try {
    const ctx = new Context({ latencyHint: 'interactive' }) as AudioContext;
    const noteRunning = () => {
      if (ctx.state !== 'running') return;
      ctx.removeEventListener('statechange', noteRunning);
      globalThis.performance?.mark?.(audioRunningMark);
    };
    ctx.addEventListener?.('statechange', noteRunning);
    noteRunning();
    return ctx as unknown as KeySoundAudioContext;
  } catch {
    return undefined;
  }
}

let opened: KeySoundAudioContext | null | undefined;

/**
 * The page's one audio context, made on the first call and kept for the
 * page's life: every editor mounted later plays through it. Making the first
 * one holds the page's thread for a while in this web view (its media system
 * is loaded and each kind of audio output is tried: 0.1 to 0.2 s, and about
 * 0.7 s the first time on a machine), so it is asked for only at a quiet
 * moment, never while a key is handled. None when the web view has no audio.
 */
export function pageAudioContext(): KeySoundAudioContext | undefined {
  if (opened === undefined) opened = newAudioContext() ?? null;
  return opened ?? undefined;
}
