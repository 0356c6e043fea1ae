import { describe, expect, it } from 'vitest';
import { keyPosition, keySoundKind } from './keyPosition';
import { KeySoundPlayer, quietOpenMs, restAfterMs, ringsMarginBell, strikeVelocity } from './keySoundPlayer';
import { builtInThemes, defaultKeySounds, editActive, selectTheme, withEnabled, type KeySoundSettings } from './keySoundSettings';
import { inlineRendering, type StrikeRendering } from './strikeRendering';
import { FakeAudioContext, fakeEnvironment } from './testing/fakeAudio';
import type { VoiceId } from './voices';

/** A player whose audio output was opened at a quiet moment after it was mounted. */
function playerWith(settings: KeySoundSettings, fake = fakeEnvironment()) {
  let current = settings;
  const player = new KeySoundPlayer(() => current, fake.env);
  player.prepare();
  fake.advance(quietOpenMs);
  return { player, fake, setSettings: (s: KeySoundSettings) => (current = s) };
}

const electric = selectTheme(defaultKeySounds, 'electric');
const quietElectric = editActive(electric, { room: 0, stage: 'stereo' });
/** A strike that holds a ringing bell lasts over a second. */
const ringsBell = (frames: number) => frames > 48000;

describe('keySoundKind', () => {
  it.each([
    ['Backspace', 'backspace'],
    ['Enter', 'return'],
    ['\n', 'return'],
    [' ', 'space'],
    ['Shift', 'shift'],
    ['a', 'char'],
    ['é', 'char'],
    ['😀', 'char'],
    ['ArrowLeft', undefined],
    ['F5', undefined],
    ['Tab', undefined],
    ['Escape', undefined],
    ['Control', undefined],
    ['ab', undefined],
  ])('sounds %j as %s', (key, kind) => {
    expect(keySoundKind(key)).toBe(kind);
  });
});

describe('keyPosition', () => {
  it.each([
    ['Space', 6.6 / 15, 1],
    ['Backspace', 13.6 / 15, 0],
    ['ShiftRight', 13 / 15, 0.75],
    ['`', 0.5 / 15, 0],
    ['Digit1', 1.5 / 15, 0],
    ['KeyQ', 1.5 / 15, 0.25],
    ['P', 10.5 / 15, 0.25],
    ['"', 11.75 / 15, 0.5],
    ['KeyZ', 2.25 / 15, 0.75],
    ['?', 11.25 / 15, 0.75],
    ['Semicolon', 0.5, 0.5],
    ['toString', 0.5, 0.5],
    ['é', 0.5, 0.5],
  ])('puts %j at x %d, y %d', (id, x, y) => {
    const p = keyPosition(id);
    expect(p.x).toBeCloseTo(x, 12);
    expect(p.y).toBeCloseTo(y, 12);
  });
});

describe('strikeVelocity and ringsMarginBell', () => {
  it.each([
    [1e9, 0.5, 1, 1],
    [600, 0.5, 1, 1],
    [80, 0.5, 1, 0.78],
    [10, 0.5, 1, 0.78],
    [340, 0.5, 1, 0.89],
    [1e9, 1, 2, 1.1],
    [80, 0, 2, 0.78 * 0.84],
  ])('strikes after %d ms (u %d, variation %d) with force %d', (gap, u, variation, force) => {
    expect(strikeVelocity(gap, u, variation)).toBeCloseTo(force, 12);
  });

  it('rings at columns 52, 112… for letters and spaces only', () => {
    expect([51, 52, 53, 112].map((c) => ringsMarginBell('char', c))).toEqual([false, true, false, true]);
    expect(ringsMarginBell('space', 52)).toBe(true);
    expect(ringsMarginBell('return', 52)).toBe(false);
  });
});

describe('KeySoundPlayer', () => {
  it('renders nothing until the keystroke has been painted', () => {
    const { player, fake } = playerWith(quietElectric);
    player.keyDown('a', 'KeyA', 3);
    expect(fake.ctx.strikes).toHaveLength(0);
    fake.paint();
    expect(fake.ctx.strikes).toHaveLength(1);
  });

  it('builds one output chain through the compressor, and pans a stereo-stage strike by the key', () => {
    const { player, fake } = playerWith(quietElectric);
    player.keyDown('Backspace', 'Backspace', 3);
    fake.paint();
    const [compressor] = fake.ctx.compressors;
    expect([compressor.threshold.value, compressor.ratio.value, compressor.attack.value, compressor.release.value]).toEqual([
      -10, 4, 0.001, 0.08,
    ]);
    expect(compressor.outputs).toEqual([fake.ctx.destination]);
    const [strike] = fake.ctx.strikes;
    expect(strike.buffer?.channels).toBe(1);
    expect(strike.pan).toBeCloseTo((13.6 / 15 - 0.5) * 0.6, 12);
  });

  it('plays a headphone-stage strike as two channels', () => {
    const { player, fake } = playerWith(electric);
    player.keyDown('a', 'KeyA', 3);
    fake.paint();
    expect(fake.ctx.strikes[0].buffer?.channels).toBe(2);
    expect(fake.ctx.strikes[0].pan).toBeUndefined();
  });

  it('pairs key-ups with key-downs, playing a missed key-up before the next press', () => {
    const { player, fake } = playerWith(quietElectric);
    player.keyDown('a', 'KeyA', 3);
    fake.advance(50);
    player.keyDown('a', 'KeyA', 4);
    fake.advance(50);
    player.keyUp('KeyA');
    player.keyUp('KeyA');
    fake.paint();
    // press, its missed release, press, release; the second key-up has nothing to pair.
    expect(fake.ctx.strikes).toHaveLength(4);
  });

  it('holds a manual key-up until 28 ms after its press', () => {
    const { player, fake } = playerWith(defaultKeySounds);
    player.keyDown('a', 'KeyA', 3);
    fake.advance(10);
    player.keyUp('KeyA');
    player.keyDown('b', 'KeyB', 4);
    fake.advance(40);
    player.keyUp('KeyB');
    fake.paint();
    expect(fake.ctx.strikes.map((s) => s.startedAt)).toEqual([0, 0.018, 0, 0]);
  });

  it.each([
    ['after their paint', true],
    ['before their paint', false],
  ])('plays the key-ups of held keys when the input loses the focus %s, in the order pressed', (_when, paintedFirst) => {
    const { player, fake } = playerWith(quietElectric);
    player.keyDown('a', 'KeyA', 3);
    player.keyDown('Shift', 'ShiftLeft', 3);
    if (paintedFirst) fake.paint();
    player.releaseAll();
    player.keyUp('KeyA');
    fake.paint();
    const pans = ['KeyA', 'ShiftLeft', 'KeyA', 'ShiftLeft'].map((key) => (keyPosition(key).x - 0.5) * 0.6);
    expect(fake.ctx.strikes.map((s) => s.pan)).toEqual(pans);
  });

  it('only notes a key while it is handled, and strikes it after the paint with the time it came', () => {
    const struck: number[] = [];
    const fake = fakeEnvironment();
    const recording: StrikeRendering = { ...inlineRendering, strike: (job, done, failed) => (struck.push(job.input.vel ?? NaN), inlineRendering.strike(job, done, failed)) };
    const player = new KeySoundPlayer(() => quietElectric, { ...fake.env, rendering: recording });
    player.prepare();
    fake.advance(quietOpenMs);
    const timers = fake.timers.size;
    player.keyDown('a', 'KeyA', 3);
    fake.elapse(100);
    player.typed('char', 'x', 4);
    fake.elapse(240);
    player.keyDown('b', 'KeyB', 5);
    player.keyUp('KeyA');
    expect([struck.length, fake.timers.size, fake.pendingPaint()]).toEqual([0, timers, 1]);
    fake.paint();
    // All in one pass, each by its own time: the text 100 ms after its key-down sounds, fast
    // (0.78); the next press 240 ms after it a little harder; the release as its press.
    expect(struck.map((v) => Number(v.toFixed(2)))).toEqual([1, 0.78, 0.83, 1]);
    expect(fake.pendingPaint()).toBe(0);
  });

  it('keeps the output closed while a key waits for its paint, and waits 1.5 s from that key', () => {
    const fake = fakeEnvironment();
    const player = new KeySoundPlayer(() => quietElectric, fake.env);
    player.keyDown('a', 'KeyA', 3);
    fake.paint();
    fake.elapse(quietOpenMs - 1);
    player.keyDown('b', 'KeyB', 4);
    fake.elapse(1);
    expect(fake.contexts).toHaveLength(0);
    fake.paint();
    fake.elapse(quietOpenMs - 2);
    expect(fake.contexts).toHaveLength(0);
    fake.elapse(1);
    expect(fake.contexts).toHaveLength(1);
  });

  it.each([
    ['soft', 'a', 'KeyA', 0],
    ['button', 'a', 'KeyA', 0],
    ['electric', 'a', 'KeyA', 0],
    ['electric', 'Shift', 'ShiftLeft', 1],
    ['manual', 'a', 'KeyA', 1],
    ['manual', 'Shift', 'ShiftLeft', 1],
  ] as const)('with key-ups off, the %s key-up of %j sounds %d times', (id, key, code, ups) => {
    const { player, fake } = playerWith(editActive(selectTheme(defaultKeySounds, id), { keyUps: false }));
    player.keyDown(key, code, 3);
    fake.paint();
    const downs = fake.ctx?.strikes.length ?? 0;
    player.keyUp(code);
    fake.paint();
    expect((fake.ctx?.strikes.length ?? 0) - downs).toBe(ups);
  });

  it('plays nothing for a key-up once the sounds are switched off', () => {
    const { player, fake, setSettings } = playerWith(quietElectric);
    player.keyDown('a', 'KeyA', 3);
    fake.paint();
    setSettings(withEnabled(quietElectric, false));
    player.keyUp('KeyA');
    player.keyDown('b', 'KeyB', 3);
    fake.paint();
    expect(fake.ctx.strikes).toHaveLength(1);
  });

  it('sounds text input only when no key-down sounded in the last 80 ms', () => {
    const { player, fake } = playerWith(quietElectric);
    player.keyDown('a', 'KeyA', 3);
    fake.advance(79);
    player.typed('char', 'a', 3);
    fake.advance(1);
    player.typed('char', 'b', 4);
    fake.paint();
    expect(fake.ctx.strikes).toHaveLength(2);
  });

  it.each([
    ['electric', 'down', 52, true],
    ['electric', 'down', 51, false],
    ['electric', 'down', 53, false],
    ['manual', 'down', 52, false],
    ['manual', 'up', 52, true],
  ] as const)('rings the %s bell with the key-%s at column %d: %s', (id, direction, column, rings) => {
    const { player, fake } = playerWith(editActive(selectTheme(defaultKeySounds, id), { room: 0 }));
    player.keyDown('a', 'KeyA', column);
    fake.advance(100);
    player.keyUp('KeyA');
    fake.paint();
    const strike = fake.ctx.strikes[direction === 'down' ? 0 : 1];
    expect(ringsBell(strike.played[0].length)).toBe(rings);
  });

  it('plays a later strike from the buffer of one that has ended, never from one still sounding', () => {
    const renders: Float32Array[] = [];
    const recording: StrikeRendering = {
      ...inlineRendering,
      strike: (job, done, failed) =>
        inlineRendering.strike(job, (rendered) => {
          if (rendered.render) renders.push(rendered.render.samples);
          done(rendered);
        }, failed),
    };
    const fake = fakeEnvironment();
    const player = new KeySoundPlayer(() => quietElectric, { ...fake.env, rendering: recording });
    player.prepare();
    fake.advance(quietOpenMs);
    for (const key of ['a', 'b', 'c']) {
      player.keyDown(key, `Key${key.toUpperCase()}`, 3);
      fake.paint();
      if (key === 'b') fake.ctx.strikes[0].end();
    }
    const [first, second, third] = fake.ctx.strikes;
    expect(second.buffer).not.toBe(first.buffer);
    expect(third.buffer).toBe(first.buffer);
    // It plays for its own length, and what it plays is its own render, nothing of the first strike's.
    expect(renders[2].length).not.toBe(renders[0].length);
    expect(third.played).toEqual([renders[2]]);
  });

  it('starts strikes at full force after a pause and at 0.78 when typed fast', () => {
    const { player, fake } = playerWith(defaultKeySounds);
    const theme = builtInThemes[0];
    expect(player.inputFor('char', 'KeyA', 0, theme, false).vel).toBe(1);
    fake.advance(80);
    expect(player.inputFor('char', 'KeyA', 0, theme, false).vel).toBeCloseTo(0.78, 12);
  });

  it('hums while an electric machine is typed on and fades 3.5 s after the last key', () => {
    const { player, fake } = playerWith(electric);
    player.preview('char');
    fake.paint();
    expect(fake.ctx.humLoop).toBeUndefined();
    player.keyDown('a', 'KeyA', 3);
    fake.paint();
    const hum = fake.ctx.humLoop!;
    expect(hum.buffer?.length).toBe(96000);
    const targets = hum.gainNode.gain.targets;
    expect(targets).toEqual([{ target: 0.05 * 0.7, at: 0, constant: 0.12 }]);
    fake.advance(2000);
    player.typed('char', 'b', 4);
    fake.advance(3499);
    expect(targets).toHaveLength(2);
    fake.advance(1);
    expect(targets[2]).toEqual({ target: 0, at: 0, constant: 0.6 });
    expect(fake.ctx.sources.filter((s) => s.loop)).toHaveLength(1);
  });

  it('rests the output once nothing has sounded for a while, and the next key wakes it and still sounds', async () => {
    const { player, fake } = playerWith(electric);
    const ctx = fake.ctx;
    player.keyDown('a', 'KeyA', 3);
    player.keyUp('KeyA');
    fake.paint();
    // Typing and the hum after it keep the output running.
    fake.advance(restAfterMs - 1);
    expect([ctx.suspends, ctx.state]).toEqual([0, 'running']);
    fake.advance(1);
    expect([ctx.suspends, ctx.state]).toEqual([1, 'suspended']);
    const [resumes, strikes] = [ctx.resumes, ctx.strikes.length];
    player.keyDown('b', 'KeyB', 4);
    // The key's own handling never waits for the audio engine to wake.
    expect(ctx.resumes).toBe(resumes);
    fake.paint();
    expect(ctx.strikes).toHaveLength(strikes + 1);
    expect(ctx.resumes).toBe(resumes + 1);
    expect(ctx.humLoop?.gainNode.gain.targets.at(-1)).toEqual({ target: 0.05 * 0.7, at: 0, constant: 0.12 });
    await Promise.resolve();
    expect(ctx.state).toBe('running');
    // A preview wakes it the same way.
    player.keyUp('KeyB');
    fake.advance(restAfterMs);
    expect([ctx.suspends, ctx.state]).toEqual([2, 'suspended']);
    const struck = ctx.strikes.length;
    player.preview('char');
    fake.paint();
    expect([ctx.strikes.length, ctx.resumes]).toEqual([struck + 1, resumes + 2]);
  });

  it('never rests while the hum is wanted, nor an output the web view suspended', () => {
    const { player, fake } = playerWith(electric);
    for (let t = 0; t < restAfterMs * 2; t += 1000) {
      player.typed('char', 'a', 3);
      fake.advance(1000);
    }
    expect(fake.ctx.suspends).toBe(0);
    const stopped = fakeEnvironment(48000, { withoutOutput: true });
    const quiet = playerWith(electric, stopped);
    quiet.player.keyDown('a', 'KeyA', 3);
    stopped.advance(restAfterMs * 2);
    expect(stopped.ctx.suspends).toBe(0);
  });

  it('keeps the other machines and a hum switched off silent of motor', () => {
    for (const settings of [defaultKeySounds, editActive(electric, { motorHum: false })]) {
      const { player, fake } = playerWith(settings);
      player.keyDown('a', 'KeyA', 3);
      fake.advance(5000);
      expect(fake.ctx.humLoop).toBeUndefined();
    }
  });

  it('previews a Shift press and, 220 ms later, its release', () => {
    const { player, fake } = playerWith(quietElectric);
    player.preview('shift');
    fake.advance(219);
    expect(fake.ctx.strikes).toHaveLength(1);
    fake.advance(1);
    expect(fake.ctx.strikes).toHaveLength(2);
  });

  it('shuts down for good: pending timers are cancelled, its chain and hum leave the shared context, and nothing is asked for after it', () => {
    const { player, fake } = playerWith(electric);
    player.keyDown('a', 'KeyA', 3);
    fake.paint();
    const started = fake.ctx.sources.length;
    player.prepare();
    player.keyDown('b', 'KeyB', 4);
    player.preview('shift');
    player.dispose();
    expect(fake.ctx.closed).toBe(false);
    expect(fake.ctx.compressors[0].outputs).toEqual([]);
    expect(fake.ctx.humLoop?.stopped).toBe(true);
    expect(fake.timers.size).toBe(0);
    expect(fake.pendingPaint()).toBe(0);
    player.keyDown('c', 'KeyC', 3);
    player.preview('return');
    fake.advance(5000);
    expect(fake.contexts).toHaveLength(1);
    expect(fake.ctx.sources).toHaveLength(started);
  });

  it('is silent without an audio context, and stops asking for one', () => {
    let asked = 0;
    const fake = fakeEnvironment();
    const player = new KeySoundPlayer(() => defaultKeySounds, { ...fake.env, audioContext: () => void asked++ });
    player.prepare();
    fake.advance(quietOpenMs);
    expect(() => {
      player.keyDown('a', 'KeyA', 3);
      player.keyUp('KeyA');
      player.preview('bell');
    }).not.toThrow();
    fake.advance(5000);
    expect(asked).toBe(1);
    expect(fake.timers.size).toBe(0);
  });

  it('opens the audio output only once no key has come for 1.5 s, and keys before that are silent', () => {
    const fake = fakeEnvironment();
    const player = new KeySoundPlayer(() => quietElectric, fake.env);
    player.prepare();
    for (let i = 0; i < 6; i++) {
      player.keyDown('a', 'KeyA', 3 + i);
      player.keyUp('KeyA');
      fake.advance(quietOpenMs - 1);
    }
    expect(fake.contexts).toHaveLength(0);
    fake.advance(1);
    expect(fake.contexts).toHaveLength(1);
    // A one-sample silence starts the audio engine at once, so the next key does not wait for it.
    expect(fake.ctx.sources.map((s) => s.buffer?.length)).toEqual([1]);
    player.keyDown('b', 'KeyB', 9);
    fake.paint();
    expect(fake.ctx.strikes).toHaveLength(1);
  });

  it('a key typed with the sounds on but never prepared still opens the output at the next quiet moment', () => {
    const fake = fakeEnvironment();
    const player = new KeySoundPlayer(() => quietElectric, fake.env);
    player.keyDown('a', 'KeyA', 3);
    fake.advance(quietOpenMs);
    expect(fake.contexts).toHaveLength(1);
  });

  it('renders nothing while the output does not run, asking it to resume only in a pause and at most every 5 s', () => {
    const fake = fakeEnvironment(48000, { withoutOutput: true });
    let rendered = 0;
    const env = { ...fake.env, rendering: { ...fake.env.rendering!, strike: () => void rendered++ } };
    const player = new KeySoundPlayer(() => electric, env);
    player.prepare();
    fake.advance(quietOpenMs);
    expect(fake.ctx.resumes).toBe(1);
    const type = (keys: number) => {
      for (let i = 0; i < keys; i++) {
        player.keyDown('a', 'KeyA', i);
        player.typed('char', 'a', i);
        player.keyUp('KeyA');
        fake.advance(100);
      }
    };
    // Eleven seconds of typing: never asked while the keys come.
    type(110);
    expect(fake.ctx.resumes).toBe(1);
    fake.advance(quietOpenMs);
    expect(fake.ctx.resumes).toBe(2);
    // The next pause comes within 5 s of that ask, the one after it later.
    type(10);
    fake.advance(quietOpenMs);
    expect(fake.ctx.resumes).toBe(2);
    type(20);
    fake.advance(quietOpenMs);
    expect(fake.ctx.resumes).toBe(3);
    expect(rendered).toBe(0);
    expect(fake.ctx.humLoop).toBeUndefined();
  });

  it('a preview opens the output at once and plays even before it starts', () => {
    const fake = fakeEnvironment(48000, { withoutOutput: true });
    const player = new KeySoundPlayer(() => quietElectric, fake.env);
    player.preview('char');
    fake.paint();
    expect(fake.contexts).toHaveLength(1);
    expect(fake.ctx.strikes).toHaveLength(1);
  });

  it('players share one context: each builds its own chain on it and takes only that away', () => {
    const shared = new FakeAudioContext();
    const first = playerWith(quietElectric, fakeEnvironment(48000, { shared }));
    const second = playerWith(quietElectric, fakeEnvironment(48000, { shared }));
    first.player.dispose();
    second.player.keyDown('a', 'KeyA', 3);
    second.fake.paint();
    expect(shared.compressors.map((c) => c.outputs.length)).toEqual([0, 1]);
    // The strike goes gain → pan → the second player's master → its compressor.
    const strike = shared.strikes.at(-1)!;
    expect(strike.gainNode.outputs[0].outputs[0].outputs[0]).toBe(shared.compressors[1]);
    expect(shared.closed).toBe(false);
  });

  it('reports a strike that fails and goes on with the next', () => {
    const fake = fakeEnvironment();
    const reports: string[] = [];
    const player = new KeySoundPlayer(() => quietElectric, { ...fake.env, report: (_f, o) => void reports.push(o.operation) });
    player.prepare();
    fake.advance(quietOpenMs);
    player.play('harpsichord' as VoiceId, 'down', { kind: 'char' }, 1);
    player.play('electric', 'down', { kind: 'char' }, 1);
    fake.paint();
    expect(reports).toEqual(['keysounds:play']);
    expect(fake.ctx.strikes).toHaveLength(1);
  });
});
