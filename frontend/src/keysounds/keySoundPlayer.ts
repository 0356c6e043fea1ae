import { reportError, type ReportOptions } from '../diagnostics/reportError';
import { isBinauralStage, type KeySoundSettings, type KeySoundTheme } from './keySoundSettings';
import { keyPosition, keySoundKind } from './keyPosition';
import { pageAudioContext } from './pageAudio';
import { StrikeBuffers, type FillableBuffer } from './strikeBuffers';
import { pageRendering, type RenderedStrike, type StrikeRendering } from './strikeRendering';
import type { StrikeDirection, StrikeInput, StrikeKind } from './strikeContext';
import type { VoiceId } from './voices/voiceRecipe';

/** The parts of an audio parameter the player sets. */
interface ParamLike {
  value: number;
  setTargetAtTime(target: number, startTime: number, timeConstant: number): unknown;
}

/** The parts of an audio node the player connects. */
interface NodeLike {
  connect(destination: never): unknown;
  disconnect(): unknown;
}

/** The parts of the Web Audio context the player uses; a test gives a fake. */
export interface KeySoundAudioContext {
  readonly sampleRate: number;
  readonly currentTime: number;
  readonly state: string;
  readonly destination: NodeLike;
  resume(): Promise<unknown>;
  suspend(): Promise<unknown>;
  close(): Promise<unknown>;
  createGain(): NodeLike & { gain: ParamLike };
  createDynamicsCompressor(): NodeLike & {
    threshold: ParamLike;
    ratio: ParamLike;
    attack: ParamLike;
    release: ParamLike;
  };
  createStereoPanner(): NodeLike & { pan: ParamLike };
  createBuffer(channels: number, length: number, rate: number): FillableBuffer;
  createBufferSource(): NodeLike & {
    buffer: FillableBuffer | null;
    loop: boolean;
    onended: (() => void) | null;
    start(when?: number, offset?: number, duration?: number): void;
    stop(): void;
  };
}

/** What a player reaches for instead of globals. */
export interface KeySoundPlayerEnvironment {
  /** The clock in milliseconds. */
  readonly now?: () => number;
  /**
   * The audio context to play through, or none when the web view has none.
   * Asked for only at a quiet moment (see `prepare`) or for a preview, never
   * while a key is handled; shared with other players, so never closed.
   */
  readonly audioContext?: () => KeySoundAudioContext | undefined;
  /** The page's general random source. */
  readonly random?: () => number;
  readonly setTimeout?: (run: () => void, ms: number) => unknown;
  readonly clearTimeout?: (handle: unknown) => void;
  /**
   * Runs `run` once the keystroke that asked for a sound has been handled,
   * and answers a cancel. By default after the keystroke's paint, also when
   * a worker renders: its rendering and the buffers it hands back then do
   * not compete with the key's own frame (the sound comes a frame later).
   */
  readonly afterKeystroke?: (run: () => void) => () => void;
  /** Where strikes are rendered; on a worker thread where the web view offers one. */
  readonly rendering?: StrikeRendering;
  /** Where a strike that fails to render or play is reported. */
  readonly report?: (failure: unknown, options: ReportOptions) => void;
}

/** Text input this soon after a hardware key-down was already sounded by the key-down. */
const textInputQuietMs = 80;
/** A manual machine's key-up sounds no sooner than this after its key-down. */
const manualReleaseMs = 28;
const humLevel = 0.05;
const humFadeIn = 0.12;
const humFadeOut = 0.6;
const humHoldMs = 3500;
const panWidth = 0.6;
const previewShiftUpMs = 220;
/** The audio output is opened once no key has come for this long. */
export const quietOpenMs = 1500;
/** An output that is not running (none found, or suspended by the web view) is asked to resume at most this often. */
const resumeEveryMs = 5000;
/**
 * The output is suspended once nothing has sounded for this long, so that a
 * resting page's audio engine stops rendering silence; the next sound wakes it.
 */
export const restAfterMs = 20_000;
/** Contexts a player suspended to rest, until their resume settles. */
const resting = new WeakSet<KeySoundAudioContext>();
const previewKeys: Readonly<Record<StrikeKind, string>> = {
  char: 'g',
  space: ' ',
  backspace: 'Backspace',
  return: 'Enter',
  shift: 'Shift',
  bell: 'Backspace',
};

/** How hard a key is struck after a gap of `gapMs`: 0.78 for fast typing up to 1 for slow, varied by `u`. */
export function strikeVelocity(gapMs: number, u: number, variation: number): number {
  const r = Math.min(1, Math.max(0, (gapMs - 80) / 520));
  const base = 0.78 + 0.22 * r * r * (3 - 2 * r);
  return Math.min(1.1, base * (1 + (2 * u - 1) * 0.08 * variation));
}

/** Whether a strike at `column` rings the margin bell: seven columns before the 60-column margin. */
export function ringsMarginBell(kind: StrikeKind, column: number): boolean {
  return (kind === 'char' || kind === 'space') && (column % 60) + 1 === 53;
}

type IdleScheduler = (run: () => void, options: { timeout: number }) => number;

/** Runs `run` when the page is next idle (or soon, where idleness is not reported), and answers a cancel. */
function whenIdle(run: () => void, timeoutMs: number): () => void {
  const idle = (globalThis as { requestIdleCallback?: IdleScheduler }).requestIdleCallback;
  if (typeof idle === 'function') {
    const handle = idle(run, { timeout: timeoutMs });
    return () => (globalThis as { cancelIdleCallback?: (handle: number) => void }).cancelIdleCallback?.(handle);
  }
  const timer = setTimeout(run, 0);
  return () => clearTimeout(timer);
}

/**
 * After the next painted frame, once the page is idle: a keystroke's edit and
 * paint, and the keys typed right after it, go before its sound.
 */
function afterNextFrame(run: () => void): () => void {
  if (typeof requestAnimationFrame !== 'function') return whenIdle(run, 50);
  let cancelIdle: (() => void) | undefined;
  const frame = requestAnimationFrame(() => (cancelIdle = whenIdle(run, 50)));
  return () => {
    cancelAnimationFrame(frame);
    cancelIdle?.();
  };
}

/** The rates audio outputs commonly run at, whose loudness factors are worked out ahead. */
const commonRates = [48000, 44100];

interface PendingKey {
  readonly voice: VoiceId;
  readonly input: StrikeInput;
  readonly at: number;
}

/** A key event as the editor reported it, with its time: handled after the keystroke's paint. */
type NotedKey =
  | { readonly event: 'down'; readonly key: string; readonly code: string; readonly column: number; readonly repeat: boolean; readonly at: number }
  | { readonly event: 'up'; readonly keyId: string; readonly at: number }
  | { readonly event: 'typed'; readonly kind: TypedKind; readonly keyText: string; readonly column: number; readonly at: number };

type TypedKind = 'char' | 'space' | 'return' | 'backspace';

/**
 * Turns the editor's key events into strikes and plays them through one
 * output chain with a compressor: key positions, force from the typing speed,
 * the margin bell, key-ups paired with their key-downs, and the electric
 * machine's motor hum. A key call only notes the key and its time; the keys
 * are turned into strikes, and the strikes rendered and started, after the
 * keystroke has been painted.
 *
 * Opening the audio output can hold the page for a good part of a second, so
 * it is never opened while a key is handled: `prepare` opens it at the next
 * quiet moment, once no key has come for 1.5 s, and keys are silent until
 * then. Strikes are rendered only while the output runs: without an audio
 * output (none found, as on a machine without sound) typing costs nothing more.
 */
export class KeySoundPlayer {
  private readonly now: () => number;
  private readonly audioContext: () => KeySoundAudioContext | undefined;
  private readonly random: () => number;
  private readonly setTimer: (run: () => void, ms: number) => unknown;
  private readonly clearTimer: (handle: unknown) => void;
  private readonly givenAfterKeystroke: ((run: () => void) => () => void) | undefined;
  private readonly givenRendering: StrikeRendering | undefined;
  private rendering: StrikeRendering | undefined;
  private readonly report: (failure: unknown, options: ReportOptions) => void;

  private ctx: KeySoundAudioContext | undefined;
  /** The compressor feeding the output: the chain's end, disconnected at `dispose`. */
  private output: NodeLike | undefined;
  private master: (NodeLike & { gain: ParamLike }) | undefined;
  /** The buffers strikes play from, on the open context. */
  private buffers: StrikeBuffers<FillableBuffer> | undefined;
  private hum: (NodeLike & { gain: ParamLike }) | undefined;
  private humSource: { stop(): void } | undefined;
  private quietTimer: unknown;
  private lastResumeAt = -1e9;
  /** The web view gave no audio context: nothing is asked for again. */
  private noAudio = false;
  private humAsked = false;
  /** The level the hum is to fade to once its loop is ready. */
  private humLevelWanted = 0;
  private humTimer: unknown;
  private restTimer: unknown;
  private lastKeyAt = -1e9;
  private lastHardwareAt = -1e9;
  private readonly pending = new Map<string, PendingKey>();
  /** Keys reported since the last flush, in order. */
  private noted: NotedKey[] = [];
  private readonly previewTimers = new Set<unknown>();
  private queue: ((rendering: StrikeRendering) => void)[] = [];
  private cancelFlush: (() => void) | undefined;
  private flushScheduled = false;
  /** A flush is running: what it queues runs in the same pass. */
  private flushing = false;
  private disposed = false;

  constructor(
    private readonly settings: () => KeySoundSettings,
    env: KeySoundPlayerEnvironment = {},
  ) {
    this.now = env.now ?? (() => performance.now());
    this.audioContext = env.audioContext ?? pageAudioContext;
    this.random = env.random ?? Math.random;
    this.setTimer = env.setTimeout ?? ((run, ms) => setTimeout(run, ms));
    this.clearTimer = env.clearTimeout ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>));
    this.givenAfterKeystroke = env.afterKeystroke;
    this.givenRendering = env.rendering;
    this.report = env.report ?? reportError;
  }

  /** The sound played, or none while key sounds are off. */
  theme(): KeySoundTheme | undefined {
    const settings = this.settings();
    return settings.enabled ? settings.active : undefined;
  }

  /** The audio context with this player's output chain, opened now if it is not yet; none without Web Audio or after `dispose`. */
  private open(): KeySoundAudioContext | undefined {
    if (this.disposed) return undefined;
    if (!this.ctx) {
      const ctx = this.noAudio ? undefined : this.audioContext();
      if (!ctx) {
        this.noAudio = true;
        return undefined;
      }
      const compressor = ctx.createDynamicsCompressor();
      compressor.threshold.value = -10;
      compressor.ratio.value = 4;
      compressor.attack.value = 0.001;
      compressor.release.value = 0.08;
      compressor.connect(ctx.destination as never);
      const master = ctx.createGain();
      master.gain.value = 1;
      master.connect(compressor as never);
      this.ctx = ctx;
      this.output = compressor;
      this.master = master;
      this.buffers = new StrikeBuffers((channels, frames) => ctx.createBuffer(channels, frames, ctx.sampleRate));
    }
    if (resting.has(this.ctx)) this.wake(this.ctx);
    else this.resumeIfStopped(this.ctx);
    return this.ctx;
  }

  /**
   * The audio context while its output runs; otherwise none, and a key asks for the output to be
   * opened, or asked to resume, at the next quiet moment. Asking an output that cannot start
   * (no sound device) to resume holds the page for tens of milliseconds and slows the keys just
   * after it, so typing never does it.
   */
  private live(at: number): KeySoundAudioContext | undefined {
    const ctx = this.ctx;
    if (ctx?.state === 'running') return ctx;
    // A strike started on a resting output sounds as soon as it has woken.
    if (ctx && resting.has(ctx)) return this.wake(ctx, (resume) => this.later(resume));
    if (!ctx || ctx.state === 'suspended') this.openWhenQuiet(at);
    return undefined;
  }

  /** Wakes an output this player rested: now, or through `schedule`; the strikes queued after it sound once it runs. */
  private wake(ctx: KeySoundAudioContext, schedule: (resume: () => void) => void = (resume) => resume()): KeySoundAudioContext {
    this.restLater();
    const awake = () => void resting.delete(ctx);
    schedule(() => void ctx.resume().then(awake, awake));
    return ctx;
  }

  /** Starts the wait for the output's rest again: called whenever something sounds. */
  private restLater(): void {
    this.clearTimer(this.restTimer);
    this.restTimer = this.setTimer(() => {
      this.restTimer = undefined;
      const { ctx } = this;
      if (this.disposed || !ctx || ctx.state !== 'running' || this.humLevelWanted > 0) return;
      resting.add(ctx);
      this.buffers?.clear();
      void ctx.suspend().catch(() => resting.delete(ctx));
    }, restAfterMs);
  }

  private resumeIfStopped(ctx: KeySoundAudioContext): void {
    if (ctx.state !== 'suspended' || this.now() - this.lastResumeAt < resumeEveryMs) return;
    this.lastResumeAt = this.now();
    void ctx.resume().catch(() => undefined);
  }

  /** Opens the output once no key has come for a while after `since`: each call starts the wait again. */
  private openWhenQuiet(since = this.now()): void {
    if (this.disposed || this.noAudio) return;
    this.clearTimer(this.quietTimer);
    this.quietTimer = this.setTimer(() => {
      this.quietTimer = undefined;
      this.openAtQuiet();
    }, Math.max(0, since + quietOpenMs - this.now()));
  }

  private openAtQuiet(): void {
    // A key came and waits for its paint: its handling starts the wait again.
    if (this.noted.length > 0) return;
    const theme = this.theme();
    if (!theme) return;
    const opening = !this.ctx;
    const ctx = this.open();
    // A silent sample through the output chain starts the audio engine now rather than at the first key.
    if (ctx && this.master && opening) {
      const source = ctx.createBufferSource();
      source.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
      source.connect(this.master as never);
      source.start(ctx.currentTime);
    }
    if (ctx) this.restLater();
    const rates = ctx ? [ctx.sampleRate] : commonRates;
    for (const rate of rates) this.renderer().prepare(theme.voice, rate);
  }

  /** The strike of `kind` on key `keyId` at `column` for `theme`, struck at `t`; the time since the last strike sets its force. */
  inputFor(kind: StrikeKind, keyId: string, column: number, theme: KeySoundTheme, withRelease: boolean, t = this.now()): StrikeInput {
    const { x, y } = keyPosition(keyId);
    const vel = strikeVelocity(t - this.lastKeyAt, this.random(), theme.variation);
    this.lastKeyAt = t;
    return {
      kind,
      x,
      y,
      vel,
      col: column,
      withRelease,
      bell: theme.marginBell && ringsMarginBell(kind, column),
      jit: theme.variation,
      weight: theme.weight,
      snap: theme.snap,
      room: theme.room,
      binaural: isBinauralStage(theme.stage),
    };
  }

  /** Renders and starts one strike, `delay` seconds after it is rendered, while the output runs. */
  play(voice: VoiceId, direction: StrikeDirection, input: StrikeInput, volume: number, delay = 0): void {
    this.playAt(this.now(), voice, direction, input, volume, delay);
  }

  /** `play` for a key struck at `at`. */
  private playAt(at: number, voice: VoiceId, direction: StrikeDirection, input: StrikeInput, volume: number, delay = 0): void {
    const ctx = this.live(at);
    if (ctx) this.playOn(ctx, voice, direction, input, volume, delay);
  }

  private playOn(ctx: KeySoundAudioContext, voice: VoiceId, direction: StrikeDirection, input: StrikeInput, volume: number, delay = 0): void {
    if (!this.master) return;
    this.restLater();
    this.later((rendering) =>
      rendering.strike(
        { voice, direction, input, rate: ctx.sampleRate },
        (rendered) => this.start(ctx, rendered, input, volume, delay),
        (failure) => this.report(failure, { operation: 'keysounds:play' }),
      ),
    );
  }

  private start(ctx: KeySoundAudioContext, rendered: RenderedStrike, input: StrikeInput, volume: number, delay: number): void {
    const { master, buffers } = this;
    const result = rendered.render;
    if (!master || !buffers || ctx !== this.ctx || !result) return;
    const source = ctx.createBufferSource();
    const gain = ctx.createGain();
    gain.gain.value = rendered.gain * volume;
    source.connect(gain as never);
    const channels = result.stereo ? [result.stereo.left, result.stereo.right] : [result.samples];
    const buffer = buffers.filled(channels as Float32Array<ArrayBuffer>[]);
    source.buffer = buffer;
    source.onended = () => buffers.release(buffer);
    if (result.stereo) {
      gain.connect(master as never);
    } else {
      const panner = ctx.createStereoPanner();
      panner.pan.value = ((input.x ?? 0.5) - 0.5) * panWidth;
      gain.connect(panner as never);
      panner.connect(master as never);
    }
    // The buffer may be longer than the strike: it plays for the strike's own length.
    source.start(ctx.currentTime + delay, 0, channels[0].length / ctx.sampleRate);
  }

  /** Keeps the electric machine's motor humming for a while after a strike at `at`. */
  private motor(theme: KeySoundTheme, at: number): void {
    const ctx = this.ctx;
    if (!ctx || (ctx.state !== 'running' && !resting.has(ctx)) || !this.master || theme.voice !== 'electric' || !theme.motorHum) {
      this.motorOff();
      return;
    }
    this.clearTimer(this.humTimer);
    this.humTimer = this.setTimer(() => this.motorOff(), Math.max(0, at + humHoldMs - this.now()));
    this.restLater();
    this.humLevelWanted = humLevel * theme.volume;
    this.later((rendering) => {
      if (this.hum) this.hum.gain.setTargetAtTime(this.humLevelWanted, ctx.currentTime, humFadeIn);
      else if (!this.humAsked) {
        this.humAsked = true;
        rendering.humLoop(ctx.sampleRate, (samples) => this.startHum(ctx, samples));
      }
    });
  }

  private startHum(ctx: KeySoundAudioContext, samples: Float32Array): void {
    if (!this.master || ctx !== this.ctx) return;
    const loop = ctx.createBuffer(1, samples.length, ctx.sampleRate);
    loop.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
    const source = ctx.createBufferSource();
    source.buffer = loop;
    source.loop = true;
    const hum = ctx.createGain();
    hum.gain.value = 0;
    source.connect(hum as never);
    hum.connect(this.master as never);
    source.start(ctx.currentTime);
    this.hum = hum;
    this.humSource = source;
    if (this.humLevelWanted > 0) hum.gain.setTargetAtTime(this.humLevelWanted, ctx.currentTime, humFadeIn);
  }

  /** Fades the motor hum out; the loop keeps running, silent. */
  motorOff(): void {
    this.clearTimer(this.humTimer);
    this.humTimer = undefined;
    this.humLevelWanted = 0;
    const { ctx } = this;
    if (this.hum && ctx) this.hum.gain.setTargetAtTime(0, ctx.currentTime, humFadeOut);
  }

  /** A key went down (not with Ctrl or Cmd, not while composing, not in reading mode). */
  keyDown(key: string, code: string, column: number, repeat = false): void {
    if (this.theme()) this.note({ event: 'down', key, code, column, repeat, at: this.now() });
  }

  /** A key came up: its key code, or its key text when the code is empty. */
  keyUp(keyId: string): void {
    if (this.pending.size > 0 || this.noted.length > 0) this.note({ event: 'up', keyId, at: this.now() });
  }

  /** Text arrived; sounded as a whole strike unless its key-down just sounded. */
  typed(kind: TypedKind, keyText: string, column: number): void {
    if (this.theme()) this.note({ event: 'typed', kind, keyText, column, at: this.now() });
  }

  /** Notes a key for the work after the keystroke's paint: the key's own handling does no more. */
  private note(key: NotedKey): void {
    if (this.disposed) return;
    this.noted.push(key);
    this.scheduleFlush();
  }

  private handleNotedKeys(): void {
    const keys = this.noted;
    this.noted = [];
    for (const key of keys) {
      try {
        if (key.event === 'down') this.pressed(key.key, key.code, key.column, key.repeat, key.at);
        else if (key.event === 'up') this.released(key.keyId, key.at);
        else this.textArrived(key.kind, key.keyText, key.column, key.at);
      } catch (failure) {
        this.report(failure, { operation: 'keysounds:play' });
      }
    }
  }

  private pressed(key: string, code: string, column: number, repeat: boolean, at: number): void {
    const kind = keySoundKind(key);
    const theme = this.theme();
    if (!kind || !theme) return;
    this.lastHardwareAt = at;
    const id = code || key;
    if (repeat) {
      if (kind !== 'shift') this.playAt(at, theme.voice, 'down', this.inputFor(kind, id, column, theme, true, at), theme.volume);
      this.motor(theme, at);
      return;
    }
    if (this.pending.has(id)) this.released(id, at);
    const input = this.inputFor(kind, id, column, theme, false, at);
    this.playAt(at, theme.voice, 'down', input, theme.volume);
    this.pending.set(id, { voice: theme.voice, input, at });
    this.motor(theme, at);
  }

  private released(keyId: string, at: number): void {
    const pressed = this.pending.get(keyId);
    if (!pressed) return;
    this.pending.delete(keyId);
    const theme = this.theme();
    if (!theme) return;
    if (pressed.input.kind !== 'shift' && !theme.keyUps && pressed.voice !== 'manual') return;
    const delay = pressed.voice === 'manual' ? Math.max(0, pressed.at + manualReleaseMs - at) / 1000 : 0;
    this.playAt(at, pressed.voice, 'up', pressed.input, theme.volume, delay);
  }

  private textArrived(kind: TypedKind, keyText: string, column: number, at: number): void {
    const theme = this.theme();
    if (!theme || at - this.lastHardwareAt < textInputQuietMs) return;
    this.playAt(at, theme.voice, 'down', this.inputFor(kind, keyText, column, theme, true, at), theme.volume);
    this.motor(theme, at);
  }

  /**
   * One strike of `kind` for the panel's preview buttons. A click, not a key:
   * the output is opened now if it is not yet, and the strike waits for it to start.
   */
  preview(kind: StrikeKind, theme: KeySoundTheme | undefined = this.theme()): void {
    if (!theme) return;
    const ctx = this.open();
    if (!ctx) return;
    const withRelease = kind !== 'shift' && kind !== 'bell';
    const input = this.inputFor(kind, previewKeys[kind], kind === 'return' ? 52 : 20, theme, withRelease);
    this.playOn(ctx, theme.voice, 'down', input, theme.volume);
    if (kind !== 'shift') return;
    const timer = this.setTimer(() => {
      this.previewTimers.delete(timer);
      this.playOn(ctx, theme.voice, 'up', input, theme.volume);
    }, previewShiftUpMs);
    this.previewTimers.add(timer);
  }

  /** Plays the key-ups of every key still held, in the order they went down. */
  releaseAll(): void {
    this.handleNotedKeys();
    const at = this.now();
    for (const id of [...this.pending.keys()]) this.released(id, at);
  }

  /**
   * Opens the audio output and works out the loudness factor of the sound's
   * voice at the next quiet moment (no key for 1.5 s), so that no key waits
   * for either; call it when the sounds are mounted or switched on.
   */
  prepare(): void {
    if (this.theme()) this.openWhenQuiet();
  }

  /**
   * Stops everything: no timer fires, nothing more is rendered, the output
   * chain is taken off the shared audio context, and no context is asked for again.
   */
  dispose(): void {
    this.disposed = true;
    this.pending.clear();
    this.noted = [];
    this.clearTimer(this.humTimer);
    this.humTimer = undefined;
    for (const timer of this.previewTimers) this.clearTimer(timer);
    this.previewTimers.clear();
    this.cancelFlush?.();
    this.cancelFlush = undefined;
    this.flushScheduled = false;
    this.clearTimer(this.quietTimer);
    this.quietTimer = undefined;
    this.clearTimer(this.restTimer);
    this.restTimer = undefined;
    this.queue = [];
    this.humSource?.stop();
    this.output?.disconnect();
    this.ctx = undefined;
    this.output = undefined;
    this.master = undefined;
    this.buffers = undefined;
    this.hum = undefined;
    this.humSource = undefined;
    this.rendering?.dispose();
    this.rendering = undefined;
  }

  private renderer(): StrikeRendering {
    this.rendering ??= this.givenRendering ?? pageRendering();
    return this.rendering;
  }

  /** Queues audio work for after the keystroke, in order. */
  private later(job: (rendering: StrikeRendering) => void): void {
    if (this.disposed) return;
    this.queue.push(job);
    this.scheduleFlush();
  }

  private scheduleFlush(): void {
    if (this.flushScheduled || this.flushing) return;
    this.flushScheduled = true;
    const cancel = (this.givenAfterKeystroke ?? afterNextFrame)(() => this.flush());
    if (this.flushScheduled) this.cancelFlush = cancel;
  }

  /** Handles the noted keys and runs the queued work, and what that queues, in one pass. */
  private flush(): void {
    this.flushScheduled = false;
    this.cancelFlush = undefined;
    this.flushing = true;
    try {
      while (!this.disposed && (this.noted.length > 0 || this.queue.length > 0)) {
        this.handleNotedKeys();
        const jobs = this.queue;
        this.queue = [];
        const rendering = jobs.length > 0 ? this.renderer() : undefined;
        for (const run of jobs) {
          try {
            run(rendering!);
          } catch (failure) {
            this.report(failure, { operation: 'keysounds:play' });
          }
        }
      }
    } finally {
      this.flushing = false;
    }
  }
}
