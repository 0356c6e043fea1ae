// A stand-in for the Web Audio context and the page's clock and timers, for the player's tests.
import type { KeySoundAudioContext, KeySoundPlayerEnvironment } from '../keySoundPlayer';
import { inlineRendering } from '../strikeRendering';

class FakeParam {
  targets: { target: number; at: number; constant: number }[] = [];
  constructor(public value = 0) {}
  setTargetAtTime(target: number, at: number, constant: number) {
    this.targets.push({ target, at, constant });
  }
}

class FakeNode {
  outputs: FakeNode[] = [];
  constructor(readonly kind: string) {}
  connect(destination: FakeNode) {
    this.outputs.push(destination);
    return destination;
  }
  disconnect() {
    this.outputs = [];
  }
}

class FakeBuffer {
  readonly data: Float32Array[];
  constructor(readonly channels: number, readonly length: number, readonly rate: number) {
    this.data = Array.from({ length: channels }, () => new Float32Array(length));
  }
  copyToChannel(source: Float32Array, channel: number) {
    this.data[channel].set(source);
  }
  getChannelData(channel: number) {
    return this.data[channel];
  }
}

/** A played buffer source and what it feeds. */
export class FakeSource extends FakeNode {
  buffer: FakeBuffer | null = null;
  loop = false;
  startedAt: number | undefined;
  /** Seconds it plays for, when it was started for less than its whole buffer. */
  duration: number | undefined;
  stopped = false;
  onended: (() => void) | null = null;
  constructor() {
    super('source');
  }
  start(when = 0, _offset = 0, duration?: number) {
    this.startedAt = when;
    this.duration = duration;
  }
  /** Plays to its end, as the audio engine reports once the last frame has sounded. */
  end() {
    this.onended?.();
  }
  /** Its buffer's samples in the frames it plays. */
  get played(): Float32Array[] {
    const frames = this.duration === undefined ? this.buffer!.length : Math.round(this.duration * this.buffer!.rate);
    return this.buffer!.data.map((channel) => channel.subarray(0, frames));
  }
  stop() {
    this.stopped = true;
  }
  /** The gain node it feeds. */
  get gainNode(): FakeNode & { gain: FakeParam } {
    return this.outputs[0] as FakeNode & { gain: FakeParam };
  }
  /** The pan it goes through, when it is mono. */
  get pan(): number | undefined {
    const next = this.gainNode.outputs[0] as FakeNode & { pan?: FakeParam };
    return next.pan?.value;
  }
}

/**
 * A fake audio context that records every source it starts. One made
 * `withoutOutput` stays suspended, as a web view's does when no audio output
 * can be opened: its resume never settles.
 */
export class FakeAudioContext {
  state: string;
  currentTime = 0;
  closed = false;
  resumes = 0;
  suspends = 0;
  readonly destination = new FakeNode('destination');
  readonly sources: FakeSource[] = [];
  readonly compressors: (FakeNode & Record<'threshold' | 'ratio' | 'attack' | 'release', FakeParam>)[] = [];
  constructor(
    readonly sampleRate = 48000,
    private readonly withoutOutput = false,
  ) {
    this.state = withoutOutput ? 'suspended' : 'running';
  }
  resume() {
    this.resumes++;
    if (this.withoutOutput) return new Promise<void>(() => {});
    this.state = 'running';
    return Promise.resolve();
  }
  suspend() {
    this.suspends++;
    this.state = 'suspended';
    return Promise.resolve();
  }
  close() {
    this.closed = true;
    return Promise.resolve();
  }
  createGain() {
    return Object.assign(new FakeNode('gain'), { gain: new FakeParam(1) });
  }
  createDynamicsCompressor() {
    const node = Object.assign(new FakeNode('compressor'), {
      threshold: new FakeParam(),
      ratio: new FakeParam(),
      attack: new FakeParam(),
      release: new FakeParam(),
    });
    this.compressors.push(node);
    return node;
  }
  createStereoPanner() {
    return Object.assign(new FakeNode('panner'), { pan: new FakeParam(0) });
  }
  createBuffer(channels: number, length: number, rate: number) {
    return new FakeBuffer(channels, length, rate);
  }
  createBufferSource() {
    const source = new FakeSource();
    this.sources.push(source);
    return source;
  }
  /** The strikes started so far (the hum loop and the one-sample warm-up left out). */
  get strikes(): FakeSource[] {
    return this.sources.filter((s) => !s.loop && (s.buffer?.length ?? 0) > 1);
  }
  get humLoop(): FakeSource | undefined {
    return this.sources.find((s) => s.loop);
  }
}

/**
 * A clock, timers and a keystroke queue that a test moves by hand, and the
 * contexts made (one at the first ask; `shared` hands out one given context).
 */
export function fakeEnvironment(sampleRate = 48000, options: { withoutOutput?: boolean; shared?: FakeAudioContext } = {}) {
  let time = 0;
  let nextTimer = 1;
  const timers = new Map<number, { at: number; run: () => void }>();
  let afterKeystroke: (() => void)[] = [];
  const contexts: FakeAudioContext[] = [];
  const env: KeySoundPlayerEnvironment = {
    now: () => time,
    random: () => 0.5,
    rendering: inlineRendering,
    audioContext: () => {
      const ctx = options.shared ?? new FakeAudioContext(sampleRate, options.withoutOutput);
      contexts.push(ctx);
      return ctx as unknown as KeySoundAudioContext;
    },
    setTimeout: (run, ms) => {
      const id = nextTimer++;
      timers.set(id, { at: time + ms, run });
      return id;
    },
    clearTimeout: (id) => void timers.delete(id as number),
    afterKeystroke: (run) => {
      afterKeystroke.push(run);
      return () => (afterKeystroke = afterKeystroke.filter((r) => r !== run));
    },
  };
  return {
    env,
    contexts,
    get ctx() {
      return contexts[contexts.length - 1];
    },
    timers,
    /**
     * Moves the clock on: first runs what waited for the keystroke (in the page it comes a frame
     * after the key, before any later timer), then fires the timers that fall due, then runs what
     * they left waiting.
     */
    advance(ms: number) {
      this.paint();
      this.elapse(ms);
      this.paint();
    },
    /** Moves the clock on, firing the timers that fall due, and nothing else: time within one frame. */
    elapse(ms: number) {
      const end = time + ms;
      for (;;) {
        const due = [...timers].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        timers.delete(due[0]);
        time = due[1].at;
        due[1].run();
      }
      time = end;
    },
    /** Runs what waited for the keystroke to be painted. */
    paint() {
      const runs = afterKeystroke;
      afterKeystroke = [];
      for (const run of runs) run();
    },
    pendingPaint: () => afterKeystroke.length,
  };
}
