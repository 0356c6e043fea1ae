/**
 * Key-sound synthesis figures at 48 kHz: one letter strike, one carriage
 * return with the margin bell, and the reference strikes of `voiceGain`, as
 * the player renders them (room and headphone stage of the built-in sounds).
 *
 *   npx tsx bench/keySounds.ts
 */
import { renderKeySound, voiceGain } from '../frontend/src/keysounds/renderKeySound';
import type { StrikeInput } from '../frontend/src/keysounds/strikeContext';
import { voiceIds, type VoiceId } from '../frontend/src/keysounds/voices';
import { medianTime } from './timing';

const rate = 48000;
const runs = 41;
/** The room of each voice's built-in sound. */
const roomOf: Record<VoiceId, number> = { manual: 0.25, electric: 0.25, soft: 0.12, button: 0.12 };

function strike(voice: VoiceId, input: StrikeInput): () => void {
  return () => void renderKeySound(voice, 'down', { jit: 1, room: roomOf[voice], binaural: true, ...input }, rate);
}

const ms = (t: number) => `${t.toFixed(2)} ms`;

// The gains first, from a cold cache, as the first strike of a page pays them.
for (const voice of voiceIds) {
  const start = performance.now();
  voiceGain(voice, rate);
  console.log(`voiceGain ${voice} first at ${rate} Hz: ${ms(performance.now() - start)}`);
}
const cached = await medianTime(() => voiceIds.forEach((v) => voiceGain(v, rate)), runs);
console.log(`voiceGain, all four voices cached: median ${(cached * 1000).toFixed(1)} µs (target: cached after the first)`);

const configurations = voiceIds.flatMap((voice) =>
  [true, false].map((binaural) => ({
    voice,
    stage: binaural ? 'headphones' : 'mono',
    letter: strike(voice, { kind: 'char', withRelease: true, col: 20, binaural }),
    letterBell: strike(voice, { kind: 'char', withRelease: true, col: 52, bell: true, binaural }),
    ret: strike(voice, { kind: 'return', withRelease: true, col: 52, bell: true, binaural }),
  })),
);
// A page that has played a few strikes has compiled the synthesis; the first strike of a page has not.
const first = performance.now();
configurations[0].letter();
console.log(`first letter strike of the process (manual, headphones): ${ms(performance.now() - first)}`);
for (const c of configurations) for (let i = 0; i < 5; i++) [c.letter, c.letterBell, c.ret].forEach((run) => run());

for (const c of configurations) {
  const letter = await medianTime(c.letter, runs);
  const letterBell = await medianTime(c.letterBell, runs);
  const ret = await medianTime(c.ret, runs);
  console.log(
    `${c.voice} (${c.stage}): letter median ${ms(letter)} (target < 2 ms), letter ringing the bell ${ms(letterBell)}, ` +
      `return from column 52 with the bell ${ms(ret)} (target < 10 ms)`,
  );
}
