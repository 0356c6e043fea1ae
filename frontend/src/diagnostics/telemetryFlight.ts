/**
 * Flight markers around operations that must not be cut off unnoticed (save,
 * export, print). Until the telemetry client exists this only runs the work;
 * the client replaces the inside, and callers keep calling it the same way.
 */

/** Values that describe one operation; texts and numbers as a rule. */
export type FlightMetadata = Record<string, unknown>;

/** Runs `work` inside the flight `operation` and answers its result; fails with its failure. */
export async function telemetryFlight<T>(
  operation: string,
  metadata: FlightMetadata,
  work: () => Promise<T> | T,
): Promise<T> {
  void operation;
  void metadata;
  return await work();
}
