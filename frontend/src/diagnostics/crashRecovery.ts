/**
 * What a run that ended badly leaves behind, turned into reports at the next start: a flight
 * record still in "flights" (the run ended during a save, export or print) and a crash record
 * of the native crash hook in "crashes". Pure: entries in, report bodies out.
 */
import type { TelemetryEntry } from '../platform/telemetryStore';
import type { ReportMetadata } from './reportError';
import { elapsedText, identityLabel, isoUtc, utcClockTime, type IdentityLabelParts } from './telemetryText';

/** The marker of an operation in progress, stored as its JSON text under its flight id. */
export interface FlightRecord {
  operation: string;
  /** Unix milliseconds. */
  startedAt: number;
  /** True when the page was hidden as the flight began or became hidden while it lasted. */
  backgrounded: boolean;
  metadata: Record<string, string>;
  name: string;
  version: string;
  build: string;
}

/** A report made by recovery, with its fields in the order they are sent. */
export interface RecoveryReport {
  operation: 'app.crash' | 'app.interrupted';
  severity: 'critical' | 'warning';
  errorType: 'Crash' | 'Interrupted' | 'NativePanic';
  message: string;
  stack: string | null;
  metadata: ReportMetadata;
}

/** How much of a crash record's text after its first line is sent as the stack, in UTF-16 units. */
export const crashStackLimit = 16_000;

/** A flight's metadata as stored: text values unchanged, every other value as its JSON text. */
export function flightMetadata(metadata: Record<string, unknown>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [key, value] of Object.entries(metadata)) {
    out[key] = typeof value === 'string' ? value : String(JSON.stringify(value));
  }
  return out;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const textOr = (value: unknown, fallback = ''): string => (typeof value === 'string' ? value : fallback);

/**
 * The report of a flight record left by an earlier run, or none for a record that does not
 * read as one: not JSON, no text `operation`, or no start time a date can hold.
 */
export function flightToReport(entry: TelemetryEntry): RecoveryReport | undefined {
  let record: unknown;
  try {
    record = JSON.parse(entry[1]);
  } catch {
    return undefined;
  }
  if (!isRecord(record) || typeof record.operation !== 'string') return undefined;
  const startedAt = record.startedAt;
  if (typeof startedAt !== 'number' || Number.isNaN(new Date(startedAt).getTime())) return undefined;
  const lastWrite = entry[2];
  const label = identityLabel({ name: textOr(record.name), version: textOr(record.version), build: textOr(record.build) });
  const interrupted = record.backgrounded === true;
  const phrase = interrupted ? 'was stopped in the background during' : 'quit during';
  const own = isRecord(record.metadata) ? record.metadata : {};
  return {
    operation: interrupted ? 'app.interrupted' : 'app.crash',
    severity: interrupted ? 'warning' : 'critical',
    errorType: interrupted ? 'Interrupted' : 'Crash',
    message:
      `${label} ${phrase} ${record.operation} ` +
      `(started ${utcClockTime(startedAt)} UTC, ${elapsedText(lastWrite - startedAt)} in)`,
    stack: null,
    metadata: {
      ...own,
      detected_by: 'flight_marker',
      in_flight: record.operation,
      crashed_version: textOr(record.version),
      crashed_build: textOr(record.build),
      flight_started_at: isoUtc(startedAt),
      last_alive_at: isoUtc(lastWrite),
    },
  };
}

/** The report of a native crash record, named by the identity of the run that reports it. */
export function crashToReport(entry: TelemetryEntry, identity: IdentityLabelParts): RecoveryReport {
  const text = entry[1];
  const lineEnd = text.indexOf('\n');
  const first = lineEnd < 0 ? text : text.slice(0, lineEnd);
  const rest = lineEnd < 0 ? '' : text.slice(lineEnd + 1);
  return {
    operation: 'app.crash',
    severity: 'critical',
    errorType: 'NativePanic',
    message: `${identityLabel(identity)} panicked: ${first}`,
    stack: rest.slice(0, crashStackLimit),
    metadata: { detected_by: 'native_panic', panic_at: isoUtc(entry[2]) },
  };
}
