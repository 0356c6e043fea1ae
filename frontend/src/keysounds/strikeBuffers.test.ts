import { describe, expect, it } from 'vitest';
import { StrikeBuffers, idleStrikeBuffers, strikeBufferStep, type FillableBuffer } from './strikeBuffers';

class Buffer implements FillableBuffer {
  readonly data: Float32Array<ArrayBuffer>[];
  constructor(readonly channels: number, readonly length: number) {
    this.data = Array.from({ length: channels }, () => new Float32Array(length));
  }
  copyToChannel(source: Float32Array<ArrayBuffer>, channel: number) {
    this.data[channel].set(source);
  }
  getChannelData(channel: number) {
    return this.data[channel];
  }
}

function pool() {
  const made: Buffer[] = [];
  const buffers = new StrikeBuffers((channels, frames) => {
    const buffer = new Buffer(channels, frames);
    made.push(buffer);
    return buffer;
  });
  return { buffers, made };
}

const samples = (...values: number[]) => Float32Array.from(values);
const frames = (n: number, value: number) => new Float32Array(n).fill(value);

describe('StrikeBuffers', () => {
  it('makes buffers a whole number of steps long, each channel holding its samples from the first frame', () => {
    const { buffers } = pool();
    const buffer = buffers.filled([samples(0.25, -0.5), samples(1, 0.75)]) as Buffer;
    expect(buffer.length).toBe(strikeBufferStep);
    expect([...buffer.data[0].subarray(0, 3)]).toEqual([0.25, -0.5, 0]);
    expect([...buffer.data[1].subarray(0, 3)]).toEqual([1, 0.75, 0]);
    expect((buffers.filled([frames(strikeBufferStep + 1, 1)]) as Buffer).length).toBe(2 * strikeBufferStep);
  });

  it('lends a buffer again only once it is given back, and only for as many channels and no more frames', () => {
    const { buffers, made } = pool();
    const first = buffers.filled([frames(100, 1)]);
    expect(buffers.filled([frames(100, 1)])).not.toBe(first);
    buffers.release(first);
    expect(buffers.filled([frames(100, 1), frames(100, 1)])).not.toBe(first);
    expect(buffers.filled([frames(strikeBufferStep + 1, 1)])).not.toBe(first);
    expect(buffers.filled([frames(strikeBufferStep, 1)])).toBe(first);
    expect(made).toHaveLength(4);
  });

  it('silences what a longer strike left after a shorter one, in every channel', () => {
    const { buffers } = pool();
    const long = buffers.filled([frames(300, 1), frames(300, -1)]) as Buffer;
    buffers.release(long);
    const short = buffers.filled([samples(0.5), samples(-0.5)]) as Buffer;
    expect(short).toBe(long);
    for (const [channel, first] of [[0, 0.5], [1, -0.5]]) {
      expect(short.data[channel][0]).toBe(first);
      expect(short.data[channel].subarray(1).every((v) => v === 0)).toBe(true);
    }
  });

  it('takes the shortest idle buffer that holds the strike', () => {
    const { buffers } = pool();
    const long = buffers.filled([frames(3 * strikeBufferStep, 1)]);
    const short = buffers.filled([frames(strikeBufferStep, 1)]);
    buffers.release(long);
    buffers.release(short);
    expect(buffers.filled([frames(10, 1)])).toBe(short);
    expect(buffers.filled([frames(10, 1)])).toBe(long);
  });

  it(`keeps at most ${idleStrikeBuffers} idle buffers, none after a clear, and ignores one it never lent`, () => {
    const { buffers, made } = pool();
    const lent = Array.from({ length: idleStrikeBuffers + 4 }, () => buffers.filled([frames(10, 1)]));
    for (const buffer of lent) buffers.release(buffer);
    buffers.release(new Buffer(1, strikeBufferStep));
    const again = Array.from({ length: idleStrikeBuffers + 4 }, () => buffers.filled([frames(10, 1)]));
    expect(new Set(again.filter((b) => lent.includes(b))).size).toBe(idleStrikeBuffers);
    for (const buffer of again) buffers.release(buffer);
    buffers.clear();
    const count = made.length;
    buffers.filled([frames(10, 1)]);
    expect(made).toHaveLength(count + 1);
  });
});
