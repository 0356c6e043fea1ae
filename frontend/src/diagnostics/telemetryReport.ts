/**
 * Reports through the telemetry client, which carries the launch's context. Reports made
 * before the client has started are dropped; until the client exists every report is, and
 * callers keep calling it the same way once it does.
 */
import type { ReportMetadata, ReportSeverity } from './reportError';

/** Reports `failure` under `operation` through the telemetry client, or drops it. */
export function telemetryReport(failure: unknown, operation: string, metadata: ReportMetadata = {}, severity: ReportSeverity = 'error'): void {
  void failure;
  void operation;
  void metadata;
  void severity;
}
