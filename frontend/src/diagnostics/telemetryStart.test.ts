import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeChannel } from '../platform/fakeChannel';
import { builtInServiceOrigin } from '../account/serviceOrigins';
import { activeTelemetryClient, setActiveTelemetryClient } from './activeTelemetry';
import { makeErrorReporter } from './reportError';
import { telemetryFlight } from './telemetryFlight';
import { telemetryReport } from './telemetryReport';
import { postReport, reportSendLimitMs, startTelemetry, type TelemetryStartDeps, type VisibilitySource } from './telemetryStart';
import { MemoryStore, settle } from './telemetryTesting';

afterEach(() => setActiveTelemetryClient(undefined));

class FakeVisibility implements VisibilitySource {
  visibilityState: DocumentVisibilityState = 'visible';
  private listeners: (() => void)[] = [];
  addEventListener(_type: 'visibilitychange', listener: () => void) {
    this.listeners.push(listener);
  }
  become(state: DocumentVisibilityState) {
    this.visibilityState = state;
    for (const listener of this.listeners) listener();
  }
}

function startHarness(overrides: Partial<TelemetryStartDeps> = {}) {
  const store = new MemoryStore(() => 1_000);
  const posts: { endpoint: string; body: string }[] = [];
  let status = 202;
  const visibility = new FakeVisibility();
  const reporter = makeErrorReporter({ now: () => 0, pageFetch: () => undefined, console: { warn() {}, error() {} } });
  const deps: TelemetryStartDeps = {
    identity: async () => ['1.0.1', '', '', 'linux-x86_64'],
    store,
    serviceOrigin: async () => 'http://localhost:4100/',
    post: async (endpoint, body) => {
      posts.push({ endpoint, body });
      return status;
    },
    home: async () => '/home/alice',
    visibility,
    client: { reporter, timer: { setInterval: () => 0 } },
    ...overrides,
  };
  return { deps, store, posts, visibility, reporter, setStatus: (s: number) => void (status = s) };
}

describe('startTelemetry', () => {
  it('posts to the service origin, hides the home folder, and becomes active only after its start', async () => {
    const h = startHarness();
    h.store.seed('queue', '000000000000001-00000001', '{"queued":1}', 1);
    const starting = startTelemetry(h.deps);
    expect(activeTelemetryClient()).toBeUndefined();
    telemetryReport(new Error('too early'), 'tessa.file.open', {});
    const client = await starting;
    expect(activeTelemetryClient()).toBe(client);
    h.reporter.reportError(new Error('read /home/alice/a.fdx: gone'), { operation: 'tessa.file.open' });
    await settle();
    expect(h.posts.map((p) => p.endpoint)).toEqual(['http://localhost:4100/api/report-error', 'http://localhost:4100/api/report-error']);
    expect(h.posts[0]!.body).toBe('{"queued":1}');
    expect(JSON.parse(h.posts[1]!.body).message).toBe('read ~/a.fdx: gone');
  });

  it('starts with empty identity texts when the shell cannot tell them, and still recovers and flushes', async () => {
    const h = startHarness({ identity: async () => Promise.reject('no identity'), serviceOrigin: async () => Promise.reject('no origins') });
    const client = await startTelemetry(h.deps);
    expect(client.launchContext).toMatchObject({ app: 'tessa-desktop', app_version: '', app_build: '', os_version: '', device: '', platform: 'unknown' });
    expect(client.launchContext.launch_id).toMatch(/^[0-9a-f-]{36}$/);
    expect(h.store.calls).toEqual(['take flights', 'take crashes', 'take queue']);
    telemetryReport('x', 'tessa.print', {});
    await settle();
    expect(h.posts[0]!.endpoint).toBe(`${builtInServiceOrigin}/api/report-error`);
  });

  it('marks open flights when the page is hidden and flushes at every return to visible', async () => {
    const h = startHarness();
    const starting = startTelemetry(h.deps);
    h.visibility.become('hidden'); // while the start still runs: unseen
    await starting;
    let release!: () => void;
    const save = telemetryFlight('tessa.file.save', { chars: 1 }, () => new Promise<void>((resolve) => (release = resolve)));
    await settle();
    expect(JSON.parse(h.store.entries('flights')[0]![1]).backgrounded).toBe(false);
    h.visibility.become('hidden');
    h.setStatus(503);
    telemetryReport(new Error('while hidden'), 'tessa.print', {});
    await settle();
    expect(JSON.parse(h.store.entries('flights')[0]![1]).backgrounded).toBe(true);
    expect(h.store.entries('queue')).toHaveLength(1);
    h.setStatus(202);
    h.visibility.become('visible');
    await settle();
    expect(h.store.entries('queue')).toEqual([]);
    expect(h.posts.at(-1)!.body).toBe(h.posts.at(-2)!.body);
    release();
    await save;
    expect(h.store.entries('flights')).toEqual([]);
  });
});

describe('before the client is active', () => {
  it('drops reports for good and runs flights without a record', async () => {
    const h = startHarness();
    telemetryReport(new Error('dropped'), 'tessa.file.save', { file_name: 'a' });
    await expect(telemetryFlight('tessa.print', {}, () => 'printed')).resolves.toBe('printed');
    await startTelemetry(h.deps);
    await settle();
    expect(h.posts).toEqual([]);
    expect(h.store.calls.filter((c) => c.includes('flights') && !c.startsWith('take'))).toEqual([]);
  });
});

describe('the report send', () => {
  afterEach(() => vi.useRealTimers());

  it('asks the HTTP facility for a time limit and gives up itself when the shell never answers', async () => {
    vi.useFakeTimers();
    const channel = installFakeChannel((name) => (name === 'plugin:http|fetch' ? new Promise(() => {}) : 1));
    try {
      const sending = postReport('http://localhost:4100/api/report-error', '{"operation":"op"}');
      const outcome = sending.then(() => 'answered', (failure: unknown) => String(failure));
      await vi.advanceTimersByTimeAsync(reportSendLimitMs);
      expect(channel.calls[0]).toMatchObject({
        name: 'plugin:http|fetch',
        args: { method: 'POST', headers: [['Content-Type', 'application/json']], body: '{"operation":"op"}', timeoutMs: reportSendLimitMs },
      });
      await vi.advanceTimersByTimeAsync(1_000);
      await expect(outcome).resolves.toMatch(/no answer within/);
    } finally {
      channel.remove();
    }
  });
});
