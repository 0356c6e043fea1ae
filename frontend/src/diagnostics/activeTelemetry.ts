/**
 * The launch's one telemetry client, from the moment its start has finished. Until then
 * `telemetryReport` drops its reports and `telemetryFlight` runs work without a record.
 */
import type { TelemetryClient } from './telemetryClient';

let active: TelemetryClient | undefined;

/** The client made by `startTelemetry` once its start has finished; none before. */
export function activeTelemetryClient(): TelemetryClient | undefined {
  return active;
}

/** Makes `client` the active one (`startTelemetry` does, once); `undefined` clears it for tests. */
export function setActiveTelemetryClient(client: TelemetryClient | undefined): void {
  active = client;
}
