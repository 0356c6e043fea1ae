/**
 * Flight records around operations that must not be cut off unnoticed (save, export, print):
 * while the work runs, a record of it waits in the telemetry store, so a run that ends during
 * it is reported at the next start. Before the telemetry client is active the work just runs.
 */
import { activeTelemetryClient } from './activeTelemetry';

/** Values that describe one operation; texts and numbers as a rule. */
export type FlightMetadata = Record<string, unknown>;

/** Runs `work` inside the flight `operation` and answers its result; fails with its failure. */
export async function telemetryFlight<T>(
  operation: string,
  metadata: FlightMetadata,
  work: () => Promise<T> | T,
): Promise<T> {
  const client = activeTelemetryClient();
  if (!client) return await work();
  return client.flight(operation, metadata, async () => await work());
}
