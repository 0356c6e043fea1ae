/** The parts of an audio buffer the pool fills. */
export interface FillableBuffer {
  readonly length: number;
  copyToChannel(source: Float32Array<ArrayBuffer>, channel: number): void;
  getChannelData(channel: number): Float32Array;
}

/** Buffers are made this many frames long, or a multiple of it, so that strikes of nearby lengths share them. */
export const strikeBufferStep = 4096;
/** Idle buffers kept for later strikes; one given back past this many is left to the collector. */
export const idleStrikeBuffers = 16;

interface Held<B> {
  readonly buffer: B;
  readonly channels: number;
  /** Frames from the start that may hold samples; every frame after them is silent. */
  written: number;
}

/**
 * The audio buffers strikes are played from, each kept once the strike that
 * played it has ended and filled again for a later one. Typing sounds a strike
 * at every key-down and key-up, and a buffer made for each would make the page
 * allocate, and the web view zero, the length of every sound, a fifth of a
 * second of stereo samples or more, keeping its collector busy while the
 * writer types. A buffer may be longer than the strike it holds: the frames
 * after the strike are silent, and the strike is played for its own length.
 */
export class StrikeBuffers<B extends FillableBuffer> {
  private readonly idle: Held<B>[] = [];
  // Weakly held: a buffer whose strike never reports its end is left to the collector with it.
  private readonly lent = new WeakMap<B, Held<B>>();

  constructor(private readonly make: (channels: number, frames: number) => B) {}

  /** A buffer holding `channels` (one array of samples each, all of one length) from its first frame, silent after them. */
  filled(channels: readonly Float32Array<ArrayBuffer>[]): B {
    const frames = channels[0].length;
    const held = this.take(channels.length, frames);
    channels.forEach((samples, channel) => {
      held.buffer.copyToChannel(samples, channel);
      if (held.written > frames) held.buffer.getChannelData(channel).fill(0, frames, held.written);
    });
    held.written = frames;
    this.lent.set(held.buffer, held);
    return held.buffer;
  }

  /** Takes back a buffer `filled` lent, once nothing plays from it. */
  release(buffer: B): void {
    const held = this.lent.get(buffer);
    if (!held) return;
    this.lent.delete(buffer);
    if (this.idle.length < idleStrikeBuffers) this.idle.push(held);
  }

  /** Lets go of the idle buffers, as when the output rests. */
  clear(): void {
    this.idle.length = 0;
  }

  /** The shortest idle buffer of that many channels that holds `frames`, else a new one. */
  private take(channels: number, frames: number): Held<B> {
    let best = -1;
    for (let i = 0; i < this.idle.length; i++) {
      const { buffer, channels: c } = this.idle[i];
      if (c === channels && buffer.length >= frames && (best < 0 || buffer.length < this.idle[best].buffer.length)) best = i;
    }
    if (best >= 0) return this.idle.splice(best, 1)[0];
    const length = Math.max(1, Math.ceil(frames / strikeBufferStep)) * strikeBufferStep;
    return { buffer: this.make(channels, length), channels, written: 0 };
  }
}
