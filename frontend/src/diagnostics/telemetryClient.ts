/**
 * The telemetry client: the front end's road to the maker's service once diagnostics has
 * started. It gives every report the launch context, posts report bodies, keeps each report
 * whose delivery failed in the store's "queue" and sends the queue again later, keeps flight
 * records of operations in progress, and at its start turns what the previous run left in
 * "flights" and "crashes" into reports.
 *
 * The store, the send, the clock, the random ids, the timers and the report state are given
 * to it, so tests run it against an in-memory store and a fake service.
 */
import type { TelemetryBucket, TelemetryEntry } from '../platform/telemetryStore';
import { crashToReport, flightMetadata, flightToReport, type FlightRecord, type RecoveryReport } from './crashRecovery';
import {
  configureReportError,
  reportError,
  type ErrorReporter,
  type ReportMetadata,
  type ReportRequest,
  type ReportSeverity,
} from './reportError';
import { newFlightId, newQueueId } from './telemetryText';

/** Who is reporting: made once a launch from the shell's identity texts. */
export interface TelemetryIdentity {
  readonly app: string;
  readonly name: string;
  readonly version: string;
  readonly build: string;
  readonly osVersion: string;
  readonly device: string;
  readonly platform: string;
}

/** The fields every report of a launch carries in its metadata, in this order. */
export interface LaunchContext {
  app: string;
  app_version: string;
  app_build: string;
  platform: string;
  os_version: string;
  device: string;
  launch_id: string;
}

/** The durable store the client keeps its buckets in. */
export interface TelemetryStore {
  put(bucket: TelemetryBucket, id: string, text: string): Promise<void>;
  remove(bucket: TelemetryBucket, id: string): Promise<void>;
  /** The bucket's entries in name order; they are gone from the bucket afterwards. */
  take(bucket: TelemetryBucket): Promise<TelemetryEntry[]>;
}

/** Posts one report body; completes with the answer's status, or fails without one. */
export type TelemetrySend = (body: string) => Promise<number>;

/** The timer the heartbeat runs on. */
export interface HeartbeatTimer {
  setInterval(run: () => void, ms: number): unknown;
}

export interface TelemetryClientOptions {
  identity: TelemetryIdentity;
  store: TelemetryStore;
  send: TelemetrySend;
  /** Unix milliseconds; the system clock by default. */
  now?: () => number;
  /** A new random UUID; the web view's by default. */
  newId?: () => string;
  /** The report state to route through; the page's own by default. */
  reporter?: ErrorReporter;
  timer?: HeartbeatTimer;
  /** Takes out of a report body what must not leave the program; unchanged by default. */
  redact?: (body: string) => string;
}

export interface TelemetryClient {
  /** Routes `reportError` through the client; unless `recover` is false, also recovery, a flush and the heartbeat. */
  start(options?: { recover?: boolean }): Promise<void>;
  /** Reports a failure through `reportError` with the launch context; cancellations are dropped. Never throws. */
  report(error: unknown, operation: string, metadata?: ReportMetadata, severity?: ReportSeverity): void;
  /** Runs `work` under a flight record; completes with its result or fails with its failure, unchanged. */
  flight<T>(operation: string, metadata: Record<string, unknown>, work: () => Promise<T>): Promise<T>;
  /** The page was hidden: open flights are marked, and so are the flights opened until `foregrounded`. */
  backgrounded(): void;
  foregrounded(): void;
  /** Sends the queue again, oldest first, stopping at the first delivery that fails. Never fails. */
  flush(): Promise<void>;
  /** The operations of the open flights, in the order they were opened. */
  inFlight(): string[];
  readonly launchContext: Readonly<LaunchContext>;
}

/** The app id reports are made under. */
export const telemetryApp = 'tessa-desktop';
/** The product name in report messages and flight records. */
export const productName = 'Tessaline';
/** How often open flight records are written again. */
export const heartbeatIntervalMs = 30_000;

/** The identity made of the shell's four texts (version, build, OS version, device); all empty when unknown. */
export function makeTelemetryIdentity(parts: unknown): TelemetryIdentity {
  const list = Array.isArray(parts) ? parts : [];
  const text = (at: number) => (typeof list[at] === 'string' ? (list[at] as string) : '');
  const device = text(3);
  const beforeDash = device.split('-')[0]!;
  return {
    app: telemetryApp,
    name: productName,
    version: text(0),
    build: text(1),
    osVersion: text(2),
    device,
    platform: beforeDash === '' ? 'unknown' : beforeDash,
  };
}

/** True only for an error object named "AbortError" or "CancellationError". */
export function isCancellation(error: unknown): boolean {
  return error instanceof Error && (error.name === 'AbortError' || error.name === 'CancellationError');
}

const ignore = () => {};

/**
 * A store that carries out its calls one at a time, in the order they were issued, so that a
 * flight's removal, issued after its last rewrite, cannot be overtaken by that rewrite.
 */
export function inIssueOrder(store: TelemetryStore): TelemetryStore {
  let last: Promise<unknown> = Promise.resolve();
  function queued<T>(call: () => Promise<T>): Promise<T> {
    const next = last.then(call, call);
    last = next.then(ignore, ignore);
    return next;
  }
  return {
    put: (bucket, id, text) => queued(() => store.put(bucket, id, text)),
    remove: (bucket, id) => queued(() => store.remove(bucket, id)),
    take: (bucket) => queued(() => store.take(bucket)),
  };
}

export function createTelemetryClient(options: TelemetryClientOptions): TelemetryClient {
  const { identity, send } = options;
  const store = inIssueOrder(options.store);
  const now = options.now ?? (() => Date.now());
  const newId = options.newId ?? (() => globalThis.crypto.randomUUID());
  const reporter = options.reporter ?? { reportError, configureReportError };
  const timer = options.timer ?? globalThis;
  const redact = options.redact ?? ((body: string) => body);

  const launchContext: LaunchContext = {
    app: identity.app,
    app_version: identity.version,
    app_build: identity.build,
    platform: identity.platform,
    os_version: identity.osVersion,
    device: identity.device,
    launch_id: newId(),
  };
  const openFlights = new Map<string, FlightRecord>();
  let background = false;

  /** Starts a store call without waiting for it; neither its failure nor a throw escapes. */
  function issue(call: () => Promise<unknown>): void {
    try {
      call().catch(ignore);
    } catch {
      // A store that throws at once is treated as a failed call.
    }
  }

  async function putInQueue(body: string): Promise<void> {
    try {
      await store.put('queue', newQueueId(now(), newId()), body);
    } catch {
      // The report is lost; the client never reports its own failures.
    }
  }

  async function deliver(body: string): Promise<boolean> {
    try {
      if ((await send(body)) < 500) return true;
    } catch {
      // No answer: the same as a server error.
    }
    await putInQueue(body);
    return false;
  }

  function addInFlight(body: string): string {
    if (openFlights.size === 0) return body;
    let report: unknown;
    try {
      report = JSON.parse(body);
    } catch {
      return body;
    }
    if (typeof report !== 'object' || report === null || Array.isArray(report)) return body;
    const withFlights = report as { metadata?: unknown };
    const own = typeof withFlights.metadata === 'object' && withFlights.metadata !== null ? withFlights.metadata : {};
    withFlights.metadata = { ...own, in_flight: inFlight().join(',') };
    return JSON.stringify(withFlights);
  }

  async function telemetryFetch(_endpoint: string, request: ReportRequest): Promise<Response> {
    const body = typeof request?.body === 'string' ? request.body : '';
    await deliver(addInFlight(redact(body)));
    return new Response(null, { status: 202 });
  }

  async function take(bucket: TelemetryBucket): Promise<TelemetryEntry[]> {
    try {
      const entries = await store.take(bucket);
      return Array.isArray(entries) ? entries : [];
    } catch {
      return [];
    }
  }

  /** A recovery report's body: the launch context laid under its own metadata. */
  function recoveryBody(report: RecoveryReport): string {
    return redact(JSON.stringify({ ...report, metadata: { ...launchContext, ...report.metadata } }));
  }

  async function recover(): Promise<void> {
    const [flights, crashes] = await Promise.all([take('flights'), take('crashes')]);
    const reports: (() => RecoveryReport | undefined)[] = [
      ...flights.map((entry) => () => flightToReport(entry)),
      ...crashes.map((entry) => () => crashToReport(entry, identity)),
    ];
    for (const make of reports) {
      let report: RecoveryReport | undefined;
      try {
        report = make();
      } catch {
        report = undefined; // an entry of a shape no run of ours writes
      }
      if (report) await deliver(recoveryBody(report));
    }
  }

  function writeFlight(id: string, record: FlightRecord): Promise<void> {
    return store.put('flights', id, JSON.stringify(record));
  }

  function heartbeat(): void {
    for (const [id, record] of openFlights) issue(() => writeFlight(id, record));
  }

  function inFlight(): string[] {
    return [...openFlights.values()].map((record) => record.operation);
  }

  async function flush(): Promise<void> {
    const entries = await take('queue');
    for (let at = 0; at < entries.length; at += 1) {
      if (await deliver(String(entries[at]![1]))) continue;
      for (const later of entries.slice(at + 1)) await putInQueue(String(later[1]));
      return;
    }
  }

  return {
    launchContext,

    async start(startOptions) {
      reporter.configureReportError({ fetch: telemetryFetch, context: { ...launchContext } });
      if (startOptions?.recover === false) return;
      await recover();
      await flush();
      timer.setInterval(heartbeat, heartbeatIntervalMs);
    },

    report(error, operation, metadata, severity) {
      if (isCancellation(error)) return;
      try {
        reporter.reportError(error, { operation, metadata, severity });
      } catch {
        // `reportError` raises nothing; a report must never fail its caller all the same.
      }
    },

    async flight(operation, metadata, work) {
      const startedAt = now();
      const id = newFlightId(startedAt, newId());
      const record: FlightRecord = {
        operation,
        startedAt,
        backgrounded: background,
        metadata: flightMetadata(metadata),
        name: identity.name,
        version: identity.version,
        build: identity.build,
      };
      openFlights.set(id, record);
      try {
        await writeFlight(id, record);
      } catch {
        // The work runs without a durable mark.
      }
      try {
        return await work();
      } finally {
        openFlights.delete(id);
        issue(() => store.remove('flights', id));
      }
    },

    backgrounded() {
      background = true;
      for (const [id, record] of openFlights) {
        record.backgrounded = true;
        issue(() => writeFlight(id, record));
      }
    },

    foregrounded() {
      background = false;
    },

    flush,
    inFlight,
  };
}
