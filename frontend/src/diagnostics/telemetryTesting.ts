/**
 * Test doubles of the telemetry client's inputs: an in-memory store with the native store's
 * name order and last-write times, a service that answers the statuses it is told, a clock and
 * numbered UUIDs. Used by the diagnostics tests only.
 */
import type { TelemetryBucket, TelemetryEntry } from '../platform/telemetryStore';
import { makeErrorReporter } from './reportError';
import {
  createTelemetryClient,
  makeTelemetryIdentity,
  type TelemetryClientOptions,
  type TelemetryStore,
} from './telemetryClient';

export class MemoryStore implements TelemetryStore {
  readonly buckets = new Map<TelemetryBucket, Map<string, { text: string; mtime: number }>>();
  readonly calls: string[] = [];
  /** Buckets whose take fails; a put that fails when it says so. */
  failingTakes = new Set<TelemetryBucket>();
  failPut: (bucket: TelemetryBucket, id: string) => boolean = () => false;

  constructor(private readonly clock: () => number) {}

  private bucket(name: TelemetryBucket) {
    let b = this.buckets.get(name);
    if (!b) this.buckets.set(name, (b = new Map()));
    return b;
  }

  /** Places an entry as an earlier run would have left it. */
  seed(bucket: TelemetryBucket, id: string, text: string, mtime: number): void {
    this.bucket(bucket).set(id, { text, mtime });
  }

  /** The bucket's ids and texts in name order, without taking them. */
  entries(bucket: TelemetryBucket): [string, string][] {
    return [...this.bucket(bucket)].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([id, e]) => [id, e.text]);
  }

  async put(bucket: TelemetryBucket, id: string, text: string): Promise<void> {
    this.calls.push(`put ${bucket} ${id}`);
    if (this.failPut(bucket, id)) throw `write ${bucket}/${id}.tmp: No space left on device (os error 28)`;
    this.bucket(bucket).set(id, { text, mtime: this.clock() });
  }

  async remove(bucket: TelemetryBucket, id: string): Promise<void> {
    this.calls.push(`remove ${bucket} ${id}`);
    this.bucket(bucket).delete(id);
  }

  async take(bucket: TelemetryBucket): Promise<TelemetryEntry[]> {
    this.calls.push(`take ${bucket}`);
    if (this.failingTakes.has(bucket)) throw `read ${bucket}: Permission denied (os error 13)`;
    const taken: TelemetryEntry[] = [...this.bucket(bucket)]
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([id, e]) => [id, e.text, e.mtime]);
    this.bucket(bucket).clear();
    return taken;
  }
}

/** One test's client with everything it talks to. */
export function telemetryHarness(overrides: Partial<TelemetryClientOptions> = {}) {
  let clock = Date.UTC(2026, 2, 1, 14, 3, 7);
  let ids = 0;
  const store = new MemoryStore(() => clock);
  const sent: string[] = [];
  /** The status the service answers next; 'down' fails the send without an answer. */
  let answer: (body: string) => number | 'down' = () => 202;
  const send = async (body: string) => {
    sent.push(body);
    const status = answer(body);
    if (status === 'down') throw new TypeError('Could not connect to the server');
    return status;
  };
  const intervals: { run: () => void; ms: number }[] = [];
  const warnings: unknown[][] = [];
  const reporter = makeErrorReporter({
    now: () => clock,
    pageFetch: () => undefined,
    console: { warn: (...items: unknown[]) => void warnings.push(items), error: () => {} },
  });
  const newId = () => {
    ids += 1;
    return `${ids.toString(16).padStart(8, '0')}-aaaa-4aaa-8aaa-aaaaaaaaaaaa`;
  };
  const client = createTelemetryClient({
    identity: makeTelemetryIdentity(['1.0.1', '', '', 'linux-x86_64']),
    store,
    send,
    now: () => clock,
    newId,
    reporter,
    timer: { setInterval: (run, ms) => void intervals.push({ run, ms }) },
    ...overrides,
  });
  return {
    client,
    store,
    sent,
    reporter,
    intervals,
    warnings,
    newId,
    parsedSent: () => sent.map((body) => JSON.parse(body) as Record<string, any>),
    answerWith: (next: (body: string) => number | 'down') => void (answer = next),
    setClock: (ms: number) => void (clock = ms),
    advance: (ms: number) => void (clock += ms),
  };
}

/** Lets every pending promise callback run. */
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
