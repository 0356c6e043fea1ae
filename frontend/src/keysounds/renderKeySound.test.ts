import { describe, expect, it } from 'vitest';
import { renderKeySound, strikeDuration, voiceGain } from './renderKeySound';
import { strikeContext, type StrikeDirection, type StrikeInput, type StrikeKind } from './strikeContext';
import { peakOf, spectralCentroid } from './testing/spectrum';
import { voiceIds, voiceRecipes, type VoiceId } from './voices';

const rates = [8000, 16000, 44100, 48000, 96000];
const kinds: StrikeKind[] = ['char', 'space', 'return', 'backspace', 'shift', 'bell'];
const directions: StrikeDirection[] = ['down', 'up'];

function render(voice: VoiceId, input: StrikeInput, direction: StrikeDirection = 'down', rate = 48000) {
  const result = renderKeySound(voice, direction, input, rate);
  if (!result) throw new Error(`${voice} ${direction} ${input.kind} made no sound`);
  return result;
}

const labels = (voice: VoiceId, input: StrikeInput, direction: StrikeDirection = 'down') =>
  render(voice, input, direction).marks.map((m) => m.label);

describe('voiceGain', () => {
  it.each(voiceIds.flatMap((voice) => rates.map((rate) => [voice, rate] as const)))(
    'brings the reference letter of %s at %d Hz to a peak of exactly 0.5',
    (voice, rate) => {
      const reference = render(voice, { kind: 'char', seed: 1, jit: 0, vel: 1 }, 'down', rate);
      expect(peakOf(reference.samples) * voiceGain(voice, rate)).toBeCloseTo(0.5, 12);
    },
  );

  it('is kept for each voice and rate', () => {
    expect(voiceGain('electric', 22050)).toBe(voiceGain('electric', 22050));
    expect(voiceGain('electric', 22050)).not.toBe(voiceGain('electric', 32000));
  });
});

describe('strikeDuration', () => {
  const duration = (voice: VoiceId, input: StrikeInput, room = 0) =>
    strikeDuration(voiceRecipes[voice], strikeContext(input), room);

  it.each([
    ['button', { kind: 'char' }, 0, 0.3],
    ['button', { kind: 'char' }, 0.12, 0.6],
    ['soft', { kind: 'return', bell: true }, 0, 2.5],
    ['manual', { kind: 'char' }, 0, 0.35],
    ['manual', { kind: 'bell', bell: true }, 0.25, 2.7],
    ['manual', { kind: 'return', col: 0 }, 0, 0.2 + 0.06 + 0.5],
    ['manual', { kind: 'return', col: 60 }, 0, 0.2 + 0.42 + 0.5],
    ['manual', { kind: 'return', col: 500 }, 0, 0.2 + 0.42 + 0.5],
    ['electric', { kind: 'return', col: 0 }, 0, 0.2 + 0.08 + 0.4],
    ['electric', { kind: 'return', col: 60 }, 0.25, 0.2 + 0.272 + 0.4 + 0.3],
    ['electric', { kind: 'space', bell: true }, 0, 2.5],
  ] as const)('%s %o with room %d lasts %d s', (voice, input, room, seconds) => {
    expect(duration(voice, input as StrikeInput, room)).toBeCloseTo(seconds, 12);
  });

  it('bounds every trimmed strike by its buffer', () => {
    for (const voice of voiceIds) {
      for (const input of [{ kind: 'char', room: 0 }, { kind: 'return', col: 60, room: 1 }] as const) {
        const samples = render(voice, { ...input, withRelease: true }).samples;
        const seconds = duration(voice, input, input.room);
        expect(samples.length).toBeLessThanOrEqual(Math.ceil(seconds * 48000));
      }
    }
    expect(render('button', { kind: 'char', bell: true }).samples.length).toBeLessThanOrEqual(0.3 * 48000);
  });
});

describe('renderKeySound', () => {
  it('renders the same samples for the same seed, and different noise for another', () => {
    for (const binaural of [false, true]) {
      const input: StrikeInput = { kind: 'return', col: 52, seed: 77, jit: 1, room: 0.25, withRelease: true, binaural };
      const a = render('manual', input);
      const b = render('manual', input);
      expect(b.samples).toEqual(a.samples);
      expect(b.stereo).toEqual(a.stereo);
      expect(render('manual', { ...input, seed: 78 }).samples).not.toEqual(a.samples);
    }
  });

  it('stops growing the variation past 2, so the carriage ratchet still advances', () => {
    const input: StrikeInput = { kind: 'return', col: 60, seed: 5, withRelease: true };
    const held = render('manual', { ...input, jit: 2 }).samples;
    expect(render('manual', { ...input, jit: 1e6 }).samples).toEqual(held);
  });

  it('answers none for a silent strike', () => {
    expect(renderKeySound('soft', 'down', { kind: 'shift' }, 48000)).toBeNull();
    expect(renderKeySound('button', 'up', { kind: 'shift' }, 48000)).toBeNull();
    for (const kind of ['space', 'return', 'backspace'] as const) {
      expect(renderKeySound('electric', 'up', { kind }, 48000)).toBeNull();
    }
    expect(renderKeySound('manual', 'up', { kind: 'return' }, 48000)).toBeNull();
  });

  it('refuses a voice it does not know', () => {
    expect(() => renderKeySound('toString' as VoiceId, 'down', { kind: 'char' }, 48000)).toThrow(/voice/);
  });

  describe('voices', () => {
    it('steps the manual carriage only as the key comes back up, and rings the bell there', () => {
      expect(labels('manual', { kind: 'char', bell: true })).not.toContain('escapement (carriage steps)');
      expect(labels('manual', { kind: 'char', bell: true }, 'up')).toEqual(['escapement (carriage steps)', 'bell']);
      expect(labels('manual', { kind: 'char', bell: true, withRelease: true })).toEqual([
        'key touch',
        'type slug hits paper',
        'typebar rebound',
        'escapement (carriage steps)',
        'bell',
      ]);
    });

    it('rings the electric bell with the press, 40 ms after the typebar (char) or 20 ms after the step (space)', () => {
      const at = (input: StrikeInput, label: string) =>
        render('electric', { ...input, jit: 0, bell: true }).marks.find((m) => m.label === label)?.t;
      expect(at({ kind: 'char' }, 'bell')).toBeCloseTo(0.026 + 0.04, 12);
      expect(at({ kind: 'space' }, 'bell')).toBeCloseTo(0.022 + 0.02, 12);
      expect(at({ kind: 'backspace' }, 'bell')).toBeUndefined();
    });

    it.each(['soft', 'button'] as const)('never rings the bell on the %s keyboard', (voice) => {
      for (const kind of ['char', 'space'] as const) {
        expect(labels(voice, { kind, bell: true, withRelease: true })).not.toContain('bell');
      }
    });

    it.each([
      ['electric', 0, 0.02 + 0.08],
      ['electric', 60, 0.02 + 0.272],
      ['manual', 0, 0.04 + 0.03 + 0.06],
      ['manual', 60, 0.04 + 0.03 + 0.42],
    ] as const)('brings the %s carriage from column %d to the margin stop at %d s', (voice, col, t) => {
      const marks = render(voice, { kind: 'return', col, jit: 0 }).marks;
      expect(marks.find((m) => m.label === 'margin stop')?.t).toBeCloseTo(t, 12);
    });

    it('strikes the electric machine with the same force whatever the typing speed', () => {
      const input: StrikeInput = { kind: 'char', seed: 3, jit: 0 };
      expect(render('electric', { ...input, vel: 0.7 }).samples).toEqual(render('electric', { ...input, vel: 1.1 }).samples);
      expect(render('manual', { ...input, vel: 0.7 }).samples).not.toEqual(render('manual', { ...input, vel: 1.1 }).samples);
    });

    it('places the release of a press-and-release strike 70 ms (nominal) after the press', () => {
      const marks = render('button', { kind: 'char', jit: 0, withRelease: true }).marks;
      expect(marks.map((m) => [m.label, +m.t.toFixed(6)])).toEqual([
        ['touch', 0],
        ['dome snap', 0.0022],
        ['bottom-out', 0.0072],
        ['dome restores', 0.07],
        ['top-out', 0.074],
      ]);
    });
  });

  describe('timbre', () => {
    const centroid = (input: Partial<StrikeInput>) =>
      spectralCentroid(render('manual', { kind: 'char', seed: 4, jit: 0, ...input }).samples, 48000);

    it('sounds lower with more weight and sharper with more snap', () => {
      const byWeight = [0.3, 1, 3].map((weight) => centroid({ weight }));
      const bySnap = [0.3, 1, 2].map((snap) => centroid({ snap }));
      expect(byWeight[0]).toBeGreaterThan(byWeight[1]);
      expect(byWeight[1]).toBeGreaterThan(byWeight[2]);
      expect(bySnap[0]).toBeLessThan(bySnap[1]);
      expect(bySnap[1]).toBeLessThan(bySnap[2]);
    });
  });

  describe('at every rate', () => {
    // The loudest the settings allow, and the plainest.
    const settings: StrikeInput[] = [
      { kind: 'char', jit: 2, vel: 1.1, weight: 3, snap: 2, room: 1, bell: true, withRelease: true, col: 60, x: 1, y: 0 },
      { kind: 'char', jit: 0, vel: 0.655, weight: 0, snap: 0, room: 0, col: 0, x: 0, y: 1 },
    ];
    const cases = rates.flatMap((rate) => voiceIds.map((voice) => [rate, voice] as const));

    it.each(cases)('renders every key of %d Hz %s finite and never past full scale once played', (rate, voice) => {
      const gain = voiceGain(voice, rate);
      for (const base of settings) {
        for (const kind of kinds) {
          for (const direction of directions) {
            for (const binaural of [false, true]) {
              const result = renderKeySound(voice, direction, { ...base, kind, binaural, seed: 99 }, rate);
              if (!result) continue;
              const channels = result.stereo ? [result.samples, result.stereo.left, result.stereo.right] : [result.samples];
              for (const channel of channels) {
                expect(channel.every(Number.isFinite)).toBe(true);
                expect(Math.abs(channel[channel.length - 1])).toBe(0);
              }
              expect(peakOf(...channels) * gain).toBeLessThanOrEqual(1 + 1e-6);
            }
          }
        }
      }
    });

    it('scales a strike that would clip down to full scale, leaving its shape', () => {
      const input: StrikeInput = { kind: 'return', col: 60, weight: 3, snap: 2, room: 1, seed: 8, jit: 0 };
      const loud = render('manual', input, 'down', 16000);
      expect(peakOf(loud.samples) * voiceGain('manual', 16000)).toBeCloseTo(1, 6);
      const quiet = render('manual', { ...input, weight: 0.3, snap: 0.3, room: 0 }, 'down', 48000);
      expect(peakOf(quiet.samples) * voiceGain('manual', 48000)).toBeLessThan(1);
    });
  });
});
