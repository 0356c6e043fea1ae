import { describe, expect, it } from 'vitest';
import {
  makeErrorReporter,
  reportEndpoint,
  type ReportRequest,
  type ReportSender,
} from './reportError';

interface Sent {
  endpoint: string;
  request: ReportRequest;
}

/** A report state with a hand-set clock, a recording console and page fetch. */
function harness(answer: (sent: Sent) => unknown = () => Promise.resolve({ status: 200 })) {
  let clock = 0;
  const sent: Sent[] = [];
  const warnings: unknown[][] = [];
  const errors: unknown[][] = [];
  let pageFetch: ReportSender | undefined = (endpoint, request) => {
    const item = { endpoint, request };
    sent.push(item);
    return answer(item);
  };
  const reporter = makeErrorReporter({
    now: () => clock,
    pageFetch: () => pageFetch,
    console: {
      warn: (...items: unknown[]) => void warnings.push(items),
      error: (...items: unknown[]) => void errors.push(items),
    },
  });
  return {
    ...reporter,
    sent,
    warnings,
    errors,
    bodies: () => sent.map((s) => s.request.body),
    parsed: () => sent.map((s) => JSON.parse(s.request.body) as Record<string, unknown>),
    setClock: (ms: number) => void (clock = ms),
    setPageFetch: (f: ReportSender | undefined) => void (pageFetch = f),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('report body', () => {
  it('holds exactly the five base fields, in order, when nothing optional is given', () => {
    const h = harness();
    const failure = new TypeError('bad value');
    failure.stack = 'TypeError: bad value\n    at here';
    h.reportError(failure, { operation: 'storage:get:look' });
    expect(h.bodies()).toEqual([
      '{"operation":"storage:get:look","message":"bad value","stack":"TypeError: bad value\\n    at here",' +
        '"errorType":"TypeError","severity":"error"}',
    ]);
    expect(h.sent[0]!.endpoint).toBe(reportEndpoint);
    expect(h.sent[0]!.request.method).toBe('POST');
    expect(h.sent[0]!.request.headers).toEqual({ 'Content-Type': 'application/json' });
  });

  it('writes place fields after severity and metadata last', () => {
    const h = harness();
    h.reportError('x', {
      operation: 'op',
      severity: 'warning',
      metadata: { a: 1 },
      column: 7,
      file: 'main.js',
      line: 3,
    });
    expect(Object.keys(h.parsed()[0]!)).toEqual([
      'operation', 'message', 'stack', 'errorType', 'severity', 'file', 'line', 'column', 'metadata',
    ]);
  });

  class StoreError extends Error {}
  const renamed = new Error('stop');
  renamed.name = 'AbortError';
  const noStack = new RangeError('too far');
  noStack.stack = undefined;

  it.each([
    ['a bare text (a native command failure)', 'read /x: denied', 'read /x: denied', null, 'UnknownError'],
    ['a number', 42, '42', null, 'UnknownError'],
    ['null', null, 'null', null, 'UnknownError'],
    ['a null-prototype object', Object.create(null), '[object Object]', null, 'UnknownError'],
    ['an error of a derived class', new StoreError('full'), 'full', 'stack', 'StoreError'],
    ['an error whose name field says AbortError', renamed, 'stop', 'stack', 'Error'],
    ['an error without a stack', noStack, 'too far', null, 'RangeError'],
  ])('reads %s', (_label, failure, message, stack, errorType) => {
    const h = harness();
    h.reportError(failure, { operation: 'op' });
    const body = h.parsed()[0]!;
    expect(body.message).toBe(message);
    expect(body.errorType).toBe(errorType);
    if (stack === null) expect(body.stack).toBeNull();
    else expect(typeof body.stack).toBe('string');
  });

  it('lays the report metadata over the context, keeping the context order', () => {
    const h = harness();
    h.configureReportError({ context: { app: 'tessa-desktop', platform: 'linux' } });
    h.reportError('x', { operation: 'a', metadata: { file_name: 'a.fountain', app: 'mine' } });
    h.reportError('y', { operation: 'b' });
    const [first, second] = h.parsed();
    expect(JSON.stringify(first!.metadata)).toBe('{"app":"mine","platform":"linux","file_name":"a.fountain"}');
    expect(second!.metadata).toEqual({ app: 'tessa-desktop', platform: 'linux' });
  });

  it('keeps the own metadata unchanged while no context is set', () => {
    const h = harness();
    h.reportError('x', { operation: 'a', metadata: {} });
    h.reportError('y', { operation: 'b' });
    const [first, second] = h.parsed();
    expect(first!.metadata).toEqual({});
    expect('metadata' in second!).toBe(false);
  });
});

describe('repeat window', () => {
  it.each([
    ['9,999 ms apart', [0, 9_999], [true, false]],
    ['10,000 ms apart', [0, 10_000], [true, true]],
    ['a drop does not move the window', [0, 6_000, 11_000], [true, false, true]],
    ['the clock set back', [50_000, 20_000, 59_999, 60_000], [true, false, false, true]],
  ])('the same report %s', (_label, times, expected) => {
    const h = harness();
    const accepted = times.map((ms) => {
      h.setClock(ms);
      const before = h.sent.length;
      h.reportError(new Error('same'), { operation: 'op' });
      return h.sent.length > before;
    });
    expect(accepted).toEqual(expected);
  });

  it('treats reports differing only in severity or metadata as one; a different stack as another', () => {
    const h = harness();
    const first = new Error('m');
    h.reportError(first, { operation: 'op', severity: 'info' });
    h.reportError(first, { operation: 'op', severity: 'critical', metadata: { k: 'v' } });
    const other = new Error('m');
    other.stack = 'Error: m\n    at elsewhere';
    h.reportError(other, { operation: 'op' });
    expect(h.parsed().map((b) => b.severity)).toEqual(['info', 'error']);
  });

  it('tells place fields apart, so the same message at another line is another report', () => {
    const h = harness();
    h.reportError('m', { operation: 'op', line: 1 });
    h.reportError('m', { operation: 'op', line: 2 });
    h.reportError('m', { operation: 'op', line: 1 });
    expect(h.sent).toHaveLength(2);
  });
});

describe('launch limit', () => {
  it('sends 50 distinct reports, drops every later one and warns exactly once', () => {
    const h = harness();
    for (let i = 0; i < 60; i += 1) {
      h.setClock(i * 20_000);
      h.reportError(new Error(i < 55 ? `failure ${i}` : 'failure 0'), { operation: 'op' });
    }
    expect(h.sent).toHaveLength(50);
    expect(h.warnings).toEqual([
      ['[reportError] 50 reports sent this session — further reports suppressed'],
    ]);
  });

  it('does not count dropped repeats towards the limit', () => {
    const h = harness();
    for (let i = 0; i < 30; i += 1) h.reportError('repeat', { operation: 'op' });
    for (let i = 0; i < 49; i += 1) h.reportError(`distinct ${i}`, { operation: 'op' });
    expect(h.sent).toHaveLength(50);
    expect(h.warnings).toEqual([]);
  });
});

describe('sending', () => {
  it('logs a failed send with the message, does not retry, and still counts it', async () => {
    const h = harness(() => Promise.reject(new TypeError('network down')));
    h.reportError(new Error('save failed'), { operation: 'op' });
    await settle();
    expect(h.errors).toEqual([['[reportError]', 'save failed']]);
    expect(h.sent).toHaveLength(1);
    for (let i = 0; i < 60; i += 1) h.reportError(`n${i}`, { operation: 'op' });
    expect(h.sent).toHaveLength(50);
  });

  it('logs nothing for a server error answer', async () => {
    const h = harness(() => Promise.resolve({ status: 500, ok: false }));
    h.reportError('x', { operation: 'op' });
    await settle();
    expect(h.errors).toEqual([]);
    expect(h.sent).toHaveLength(1);
  });

  it.each([
    ['a sender that throws at once', () => { throw new Error('sync'); }, [['[reportError]', 'x']]],
    ['a sender that answers a plain value', () => 'not a promise', []],
  ])('never throws to its caller with %s', async (_label, answer, logged) => {
    const h = harness(answer as (sent: Sent) => unknown);
    expect(() => h.reportError('x', { operation: 'op' })).not.toThrow();
    await settle();
    expect(h.errors).toEqual(logged);
  });

  it('logs a body that cannot be built and a page without fetch instead of throwing', () => {
    const h = harness();
    expect(() => h.reportError('big', { operation: 'op', metadata: { n: 1n } })).not.toThrow();
    h.setPageFetch(undefined);
    expect(() => h.reportError('no fetch', { operation: 'op' })).not.toThrow();
    expect(h.errors).toEqual([['[reportError]', 'big'], ['[reportError]', 'no fetch']]);
  });

  it('uses the page fetch current at each send', () => {
    const h = harness();
    const later: string[] = [];
    h.reportError('first', { operation: 'op' });
    h.setPageFetch((_endpoint, request) => void later.push(request.body));
    h.reportError('second', { operation: 'op' });
    expect(h.sent).toHaveLength(1);
    expect(later).toHaveLength(1);
  });
});

describe('configureReportError', () => {
  it('swaps the sender for good: later reports go to it, never back to the page fetch', () => {
    const h = harness();
    const taken: Sent[] = [];
    h.configureReportError({ fetch: (endpoint, request) => void taken.push({ endpoint, request }) });
    h.reportError('a', { operation: 'op' });
    h.configureReportError({ context: { app: 'x' } });
    h.configureReportError({ fetch: null, endpoint: '' });
    h.reportError('b', { operation: 'op' });
    expect(h.sent).toEqual([]);
    expect(taken.map((t) => t.endpoint)).toEqual([reportEndpoint, reportEndpoint]);
    expect((JSON.parse(taken[1]!.request.body) as { metadata: unknown }).metadata).toEqual({ app: 'x' });
  });

  it('replaces the endpoint with a non-empty text', () => {
    const h = harness();
    h.configureReportError({ endpoint: 'https://service.example/api/report-error' });
    h.reportError('a', { operation: 'op' });
    expect(h.sent[0]!.endpoint).toBe('https://service.example/api/report-error');
  });

  it('replaces the context whole, by a copy, also with an empty record', () => {
    const h = harness();
    const context: Record<string, unknown> = { app: 'one', launch_id: 'L' };
    h.configureReportError({ context });
    context.app = 'changed afterwards';
    h.reportError('a', { operation: 'op' });
    h.configureReportError({ context: { device: 'linux-x86_64' } });
    h.reportError('b', { operation: 'op' });
    h.configureReportError({ context: {} });
    h.reportError('c', { operation: 'op' });
    expect(h.parsed().map((b) => b.metadata)).toEqual([
      { app: 'one', launch_id: 'L' },
      { device: 'linux-x86_64' },
      undefined,
    ]);
  });
});
