import { describe, expect, it } from 'vitest';
import type { ReportConfig } from './reportError';
import { heartbeatIntervalMs, inIssueOrder, isCancellation, makeTelemetryIdentity, type TelemetryStore } from './telemetryClient';
import { settle, telemetryHarness } from './telemetryTesting';

const QUEUE_ID = /^\d{15}-[0-9a-f]{8}$/;

describe('delivery', () => {
  it.each([
    [100, true],
    [202, true],
    [404, true],
    [429, true],
    [499, true],
    [500, false],
    [503, false],
    ['down', false],
  ] as const)('an answer of %s counts as delivered: %s', async (status, delivered) => {
    const h = telemetryHarness();
    await h.client.start({ recover: false });
    h.answerWith(() => status);
    h.reporter.reportError(new Error('disk full'), { operation: 'tessa.file.save' });
    await settle();
    const queue = h.store.entries('queue');
    expect(h.sent).toHaveLength(1);
    if (delivered) {
      expect(queue).toEqual([]);
    } else {
      expect(queue).toEqual([[expect.stringMatching(QUEUE_ID), h.sent[0]]]);
      expect(queue[0]![0]).toHaveLength(24);
    }
  });

  it('loses a report whose queue put fails, without a console line', async () => {
    const h = telemetryHarness();
    await h.client.start({ recover: false });
    h.answerWith(() => 503);
    h.store.failPut = (bucket) => bucket === 'queue';
    h.reporter.reportError('x', { operation: 'op' });
    await settle();
    expect(h.store.entries('queue')).toEqual([]);
  });
});

describe('flush', () => {
  it('stops at the second of three failing, keeps the order, and offers it first next time', async () => {
    const h = telemetryHarness();
    for (const [i, body] of ['first', 'second', 'third'].entries()) h.store.seed('queue', `00000000000000${i}-0000000${i}`, body, 1);
    h.answerWith((body) => (body === 'second' ? 500 : 202));
    await h.client.flush();
    expect(h.sent).toEqual(['first', 'second']);
    const queue = h.store.entries('queue');
    expect(queue.map(([, text]) => text)).toEqual(['second', 'third']);
    expect(queue.every(([id]) => QUEUE_ID.test(id))).toBe(true);
    h.answerWith(() => 202);
    await h.client.flush();
    expect(h.sent).toEqual(['first', 'second', 'second', 'third']);
    expect(h.store.entries('queue')).toEqual([]);
  });

  it('treats a failing take as an empty queue', async () => {
    const h = telemetryHarness();
    h.store.seed('queue', '000000000000001-00000001', 'kept', 1);
    h.store.failingTakes.add('queue');
    await expect(h.client.flush()).resolves.toBeUndefined();
    expect(h.sent).toEqual([]);
  });

  it('still puts the later entries back when the failed entry itself cannot be queued', async () => {
    const h = telemetryHarness();
    h.store.seed('queue', '000000000000001-00000001', 'a', 1);
    h.store.seed('queue', '000000000000002-00000002', 'b', 1);
    h.answerWith(() => 'down');
    let puts = 0;
    h.store.failPut = () => (puts += 1) === 1;
    await h.client.flush();
    expect(h.store.entries('queue').map(([, text]) => text)).toEqual(['b']);
  });
});

const flightText = (fields: Record<string, unknown> = {}) =>
  JSON.stringify({
    operation: 'tessa.file.save',
    startedAt: Date.UTC(2026, 1, 1, 14, 3, 7),
    backgrounded: false,
    metadata: { file_name: 'a.fountain', chars: '12' },
    name: 'Tessaline',
    version: '1.0.0',
    build: '',
    ...fields,
  });

describe('start', () => {
  it('configures reports, recovers flights then crashes one at a time, flushes, then beats', async () => {
    const h = telemetryHarness();
    const started = Date.UTC(2026, 1, 1, 14, 3, 7);
    h.store.seed('flights', '1-a', flightText(), started + 42_000);
    h.store.seed('flights', '2-b', 'not json', 1);
    h.store.seed('crashes', '3-000000-panic', 'boom\n/src/lib/run.cpp:10:5\nthread main\n   0: run\n', 5);
    h.store.seed('queue', '000000000000009-00000009', '{"queued":true}', 1);
    let configured: ReportConfig | undefined;
    const configure = h.reporter.configureReportError;
    h.reporter.configureReportError = (config) => {
      configured = config;
      configure(config);
    };
    const { client, store, sent, intervals, parsedSent } = h;
    await client.start();
    expect(configured?.endpoint).toBeUndefined();
    expect(configured?.context).toEqual(client.launchContext);
    expect(store.calls.slice(0, 3)).toEqual(['take flights', 'take crashes', 'take queue']);
    const [flight, crash, queued] = parsedSent();
    expect(sent).toHaveLength(3);
    expect(Object.keys(flight!)).toEqual(['operation', 'severity', 'errorType', 'message', 'stack', 'metadata']);
    expect(flight!.message).toBe('Tessaline 1.0.0 quit during tessa.file.save (started 14:03:07 UTC, 42s in)');
    expect(Object.keys(flight!.metadata)).toEqual([
      'app', 'app_version', 'app_build', 'platform', 'os_version', 'device', 'launch_id',
      'file_name', 'chars', 'detected_by', 'in_flight', 'crashed_version', 'crashed_build', 'flight_started_at', 'last_alive_at',
    ]);
    expect(flight!.metadata).toMatchObject({ app_version: '1.0.1', crashed_version: '1.0.0', platform: 'linux' });
    expect(crash).toMatchObject({ operation: 'app.crash', errorType: 'NativePanic', message: 'Tessaline 1.0.1 panicked: boom' });
    expect(queued).toEqual({ queued: true });
    expect(intervals.map((i) => i.ms)).toEqual([heartbeatIntervalMs]);
  });

  it('with recover false only routes reports through the client', async () => {
    const h = telemetryHarness();
    h.store.seed('flights', '1-a', flightText(), 1);
    await h.client.start({ recover: false });
    expect(h.store.calls).toEqual([]);
    expect(h.intervals).toEqual([]);
    h.reporter.reportError('x', { operation: 'op' });
    await settle();
    expect(h.parsedSent()[0]!.metadata).toEqual(h.client.launchContext);
  });

  it('goes on to the flush and the heartbeat when both takes fail', async () => {
    const h = telemetryHarness();
    h.store.failingTakes = new Set(['flights', 'crashes']);
    h.store.seed('queue', '000000000000001-00000001', 'queued', 1);
    await h.client.start();
    expect(h.sent).toEqual(['queued']);
    expect(h.intervals).toHaveLength(1);
  });

  it('queues a recovery report the service refuses with 503, and the flush offers it once more', async () => {
    const h = telemetryHarness();
    h.store.seed('crashes', '3-000000-panic', 'boom\nx:1:1\nthread main\n', 5);
    h.answerWith(() => 503);
    await h.client.start();
    expect(h.sent).toHaveLength(2);
    expect(h.sent[1]).toBe(h.sent[0]);
    expect(h.store.entries('queue').map(([, text]) => text)).toEqual([h.sent[0]]);
  });

  it('sends sixty crash records, outside the report limit', async () => {
    const h = telemetryHarness();
    for (let i = 0; i < 60; i += 1) h.store.seed('crashes', `${1000 + i}-${String(i).padStart(6, '0')}-panic`, `panic ${i}\nx:1:1\nthread main\n`, 1);
    await h.client.start();
    expect(h.sent).toHaveLength(60);
    for (let i = 0; i < 60; i += 1) h.reporter.reportError(`later ${i}`, { operation: 'op' });
    await settle();
    expect(h.sent).toHaveLength(110);
  });
});

describe('launch context', () => {
  it.each([
    ['the shell answered', ['1.0.1', '7', '14.2', 'linux-x86_64'], ['1.0.1', '7', '14.2', 'linux-x86_64', 'linux']],
    ['the identity failed', undefined, ['', '', '', '', 'unknown']],
    ['a device without a dash', ['1', '', '', 'plan9'], ['1', '', '', 'plan9', 'plan9']],
    ['a device opening with a dash', ['1', '', '', '-x86_64'], ['1', '', '', '-x86_64', 'unknown']],
  ])('%s', (_label, parts, [version, build, osVersion, device, platform]) => {
    const identity = makeTelemetryIdentity(parts);
    expect(identity).toEqual({ app: 'tessa-desktop', name: 'Tessaline', version, build, osVersion, device, platform });
    const { client } = telemetryHarness({ identity });
    expect(Object.keys(client.launchContext)).toEqual(['app', 'app_version', 'app_build', 'platform', 'os_version', 'device', 'launch_id']);
    expect(client.launchContext.launch_id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4/);
  });
});

describe('reports through the client', () => {
  const named = (name: string) => Object.assign(new Error('stopped'), { name });

  it.each([
    ['an error named AbortError', named('AbortError'), true],
    ['an error named CancellationError', named('CancellationError'), true],
    ['a DOMException AbortError', new DOMException('aborted', 'AbortError'), true],
    ['the bare text "AbortError"', 'AbortError', false],
    ['a record named AbortError', { name: 'AbortError' }, false],
    ['another error', new TypeError('x'), false],
  ])('%s is a cancellation: %s', async (_label, failure, cancelled) => {
    expect(isCancellation(failure)).toBe(cancelled);
    const h = telemetryHarness();
    await h.client.start({ recover: false });
    h.client.report(failure, 'tessa.file.open', { file_name: 'a.fdx' });
    await settle();
    expect(h.sent).toHaveLength(cancelled ? 0 : 1);
  });

  it('names the open flights in opening order, and leaves a body untouched while none is open', async () => {
    const h = telemetryHarness();
    await h.client.start({ recover: false });
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const save = h.client.flight('tessa.file.save', { chars: 3 }, () => held);
    const exported = h.client.flight('tessa.export.pdf', {}, () => held);
    await settle();
    expect(h.client.inFlight()).toEqual(['tessa.file.save', 'tessa.export.pdf']);
    h.client.report(new Error('during'), 'app.uncaught', { in_flight: 'old', kind: 'x' });
    release();
    await Promise.all([save, exported]);
    h.client.report('after', 'tessa.print', {});
    await settle();
    const [during, after] = h.parsedSent();
    expect(during!.metadata).toMatchObject({ kind: 'x', in_flight: 'tessa.file.save,tessa.export.pdf' });
    expect('in_flight' in after!.metadata).toBe(false);
    const untouched = JSON.stringify({ operation: 'tessa.print', message: 'after', stack: null, errorType: 'UnknownError', severity: 'error', metadata: h.client.launchContext });
    expect(h.sent[1]).toBe(untouched);
  });

  it('answers 202 for a body that is not JSON and delivers it unchanged, also with a flight open', async () => {
    let sender: ReportConfig['fetch'];
    const h = telemetryHarness();
    const client = telemetryHarness({
      store: h.store,
      send: async (body) => (h.sent.push(body), 503),
      reporter: { reportError: () => {}, configureReportError: (c) => void (sender = c.fetch) },
    }).client;
    await client.start({ recover: false });
    void client.flight('tessa.print', {}, () => new Promise(() => {}));
    const answer = (await sender!('/elsewhere', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '[1,2' })) as Response;
    expect(answer.status).toBe(202);
    expect(h.sent).toEqual(['[1,2']);
    expect(h.store.entries('queue').map(([, text]) => text)).toEqual(['[1,2']);
  });
});

describe('flights', () => {
  it('leaves nothing behind after the work succeeds or fails, and passes the failure on unchanged', async () => {
    const h = telemetryHarness();
    await expect(h.client.flight('tessa.file.save', { file_name: 'a', chars: 5 }, async () => 'saved')).resolves.toBe('saved');
    const failure = new RangeError('disk');
    await expect(h.client.flight('tessa.print', {}, async () => Promise.reject(failure))).rejects.toBe(failure);
    await settle();
    expect(h.store.entries('flights')).toEqual([]);
    expect(h.store.calls.map((c) => c.replace(/ \d+-[0-9a-f]{8}$/, ''))).toEqual([
      'put flights', 'remove flights', 'put flights', 'remove flights',
    ]);
  });

  it('writes the record before the work starts, in field order, metadata as texts', async () => {
    const h = telemetryHarness();
    let seen: [string, string][] = [];
    await h.client.flight('tessa.export.fdx', { file_name: 'a.fdx', chars: 12, ok: true, deep: { a: 1 } }, async () => {
      seen = h.store.entries('flights');
    });
    expect(seen).toHaveLength(1);
    const [id, text] = seen[0]!;
    expect(id).toMatch(/^\d{13}-[0-9a-f]{8}$/);
    expect(text).toBe(
      `{"operation":"tessa.export.fdx","startedAt":${Date.UTC(2026, 2, 1, 14, 3, 7)},"backgrounded":false,` +
        '"metadata":{"file_name":"a.fdx","chars":"12","ok":"true","deep":"{\\"a\\":1}"},"name":"Tessaline","version":"1.0.1","build":""}',
    );
  });

  it('runs the work when the first write fails', async () => {
    const h = telemetryHarness();
    h.store.failPut = () => true;
    await expect(h.client.flight('tessa.print', {}, async () => 7)).resolves.toBe(7);
  });

  it('renews open records on each heartbeat and marks them when the page is hidden', async () => {
    const h = telemetryHarness();
    await h.client.start();
    let release!: () => void;
    const running = h.client.flight('tessa.file.save', {}, () => new Promise<void>((resolve) => (release = resolve)));
    await settle();
    h.advance(30_000);
    h.intervals[0]!.run();
    await settle();
    const [[id]] = h.store.entries('flights');
    expect(h.store.buckets.get('flights')!.get(id!)!.mtime).toBe(Date.UTC(2026, 2, 1, 14, 3, 37));
    h.client.backgrounded();
    h.client.foregrounded();
    await settle();
    expect(JSON.parse(h.store.entries('flights')[0]![1]).backgrounded).toBe(true);
    const later = h.client.flight('tessa.print', {}, async () => JSON.parse(h.store.entries('flights')[1]![1]).backgrounded);
    await expect(later).resolves.toBe(false);
    release();
    await running;
  });

  it('opens flights marked while the page is hidden', async () => {
    const h = telemetryHarness();
    h.client.backgrounded();
    await h.client.flight('tessa.print', {}, async () => {
      expect(JSON.parse(h.store.entries('flights')[0]![1]).backgrounded).toBe(true);
    });
  });
});

describe('store calls in issue order', () => {
  it('carries out a removal after a rewrite issued before it, even when the store answers out of order', async () => {
    const done: string[] = [];
    const delays: Record<string, number> = { put: 20, remove: 0 };
    const slow: TelemetryStore = {
      put: (_b, id) => new Promise((resolve) => setTimeout(() => (done.push(`put ${id}`), resolve()), delays.put)),
      remove: (_b, id) => new Promise((resolve) => setTimeout(() => (done.push(`remove ${id}`), resolve()), delays.remove)),
      take: async () => [],
    };
    const store = inIssueOrder(slow);
    void store.put('flights', 'f', '{}');
    await store.remove('flights', 'f');
    expect(done).toEqual(['put f', 'remove f']);
  });

  it('goes on after a call that fails', async () => {
    const store = inIssueOrder({
      put: async () => Promise.reject('write failed'),
      remove: async () => {},
      take: async () => [['a', 'b', 1]],
    });
    await expect(store.put('queue', 'x', '')).rejects.toBe('write failed');
    await expect(store.take('queue')).resolves.toEqual([['a', 'b', 1]]);
  });
});
