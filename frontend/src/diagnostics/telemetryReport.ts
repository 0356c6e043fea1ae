/**
 * Reports through the telemetry client, which carries the launch's context. Reports made
 * before the client has finished starting are dropped, neither sent nor queued.
 */
import { activeTelemetryClient } from './activeTelemetry';
import type { ReportMetadata, ReportSeverity } from './reportError';

/** Reports `failure` under `operation` through the active telemetry client, or drops it. Never throws. */
export function telemetryReport(
  failure: unknown,
  operation: string,
  metadata?: ReportMetadata,
  severity?: ReportSeverity,
): void {
  activeTelemetryClient()?.report(failure, operation, metadata, severity);
}
