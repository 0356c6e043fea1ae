/**
 * The start of diagnostics in the running program: `startTelemetry` makes the launch's one
 * telemetry client over the native store and the HTTP facility, runs its start (recovery of
 * what the last run left, a flush of the queue, the heartbeat), makes it active and then
 * follows the page's visibility: hidden marks the open flights, visible again flushes.
 */
import { builtInServiceOrigin, withoutTrailingSlashes } from '../account/serviceOrigins';
import { readServiceOrigins } from '../platform/accountToken';
import { httpFetch } from '../platform/http';
import {
  homeFolder,
  telemetryIdentity,
  telemetryPut,
  telemetryRemove,
  telemetryTake,
} from '../platform/telemetryStore';
import { setActiveTelemetryClient } from './activeTelemetry';
import { reportEndpoint } from './reportError';
import { redactReportBody } from './reportRedaction';
import {
  createTelemetryClient,
  makeTelemetryIdentity,
  type TelemetryClient,
  type TelemetryClientOptions,
  type TelemetrySend,
  type TelemetryStore,
} from './telemetryClient';

/** How long one report send may take before it counts as failed (and the report is queued). */
export const reportSendLimitMs = 10_000;

/** The page's visibility, as `document` tells it. */
export interface VisibilitySource {
  readonly visibilityState: DocumentVisibilityState;
  addEventListener(type: 'visibilitychange', listener: () => void): void;
}

/** What `startTelemetry` binds the client to; the program's own by default. */
export interface TelemetryStartDeps {
  identity: () => Promise<unknown>;
  store: TelemetryStore;
  /** The maker's service origin, where reports go whoever is signed in. */
  serviceOrigin: () => Promise<string>;
  /** Posts a body to an endpoint within a time limit; answers the status. */
  post: (endpoint: string, body: string) => Promise<number>;
  /** The user's home folder, hidden in reports. */
  home: () => Promise<string>;
  visibility: VisibilitySource;
  client?: Pick<TelemetryClientOptions, 'now' | 'newId' | 'reporter' | 'timer'>;
}

/** Fails with a time-out when `pending` has not settled within `ms`. */
function withinLimit<T>(pending: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no answer within ${ms} ms`)), ms);
    pending.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (failure: unknown) => {
        clearTimeout(timer);
        reject(failure);
      },
    );
  });
}

/** Posts one report body through the HTTP facility; fails when no answer comes within the limit. */
export async function postReport(endpoint: string, body: string): Promise<number> {
  const controller = new AbortController();
  const answer = httpFetch(endpoint, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body,
    timeoutMs: reportSendLimitMs,
    signal: controller.signal,
  });
  try {
    // The facility's own limit covers the network; this one also covers a shell that never answers.
    return (await withinLimit(answer, reportSendLimitMs + 1_000)).status;
  } catch (failure) {
    controller.abort();
    throw failure;
  }
}

const programDeps = (): TelemetryStartDeps => ({
  identity: telemetryIdentity,
  store: { put: telemetryPut, remove: telemetryRemove, take: telemetryTake },
  serviceOrigin: async () => (await readServiceOrigins()).service,
  post: postReport,
  home: homeFolder,
  visibility: document,
});

/** What is known or failed counts as the fallback. */
async function orFallback<T>(read: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await read();
  } catch {
    return fallback;
  }
}

/**
 * Makes and starts the launch's telemetry client; completes once it is active. The caller
 * does not wait for it: `reportError` goes through the client from the first step of its start.
 */
export async function startTelemetry(deps: TelemetryStartDeps = programDeps()): Promise<TelemetryClient> {
  const [parts, origin, home] = await Promise.all([
    orFallback(deps.identity, undefined),
    orFallback(deps.serviceOrigin, builtInServiceOrigin),
    orFallback(deps.home, ''),
  ]);
  const endpoint = withoutTrailingSlashes(origin) + reportEndpoint;
  const send: TelemetrySend = (body) => deps.post(endpoint, body);
  const client = createTelemetryClient({
    ...deps.client,
    identity: makeTelemetryIdentity(parts),
    store: deps.store,
    send,
    redact: (body) => redactReportBody(body, home),
  });
  await client.start();
  setActiveTelemetryClient(client);
  deps.visibility.addEventListener('visibilitychange', () => {
    if (deps.visibility.visibilityState === 'hidden') {
      client.backgrounded();
    } else {
      client.foregrounded();
      void client.flush();
    }
  });
  return client;
}
