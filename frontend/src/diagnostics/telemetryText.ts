/**
 * The small texts of telemetry: entry ids that sort by time, UTC times, elapsed times and the
 * product label that names a build. Pure; the clock and the random ids are passed in.
 */

/** What names a build: product name, version and (possibly empty) build. */
export interface IdentityLabelParts {
  readonly name: string;
  readonly version: string;
  readonly build?: string;
}

/** "Tessaline 1.0.1", with " (build)" when the build is known. */
export function identityLabel(record: IdentityLabelParts): string {
  const base = `${record.name} ${record.version}`;
  return record.build ? `${base} (${record.build})` : base;
}

const two = (n: number) => String(n).padStart(2, '0');

/** The time of day of `timeMs` in UTC: "14:03:07". */
export function utcClockTime(timeMs: number): string {
  const at = new Date(timeMs);
  return `${two(at.getUTCHours())}:${two(at.getUTCMinutes())}:${two(at.getUTCSeconds())}`;
}

/** `timeMs` as ISO 8601 in UTC with milliseconds; a time no date can hold reads as 1970's first instant. */
export function isoUtc(timeMs: number): string {
  const at = new Date(timeMs);
  return Number.isNaN(at.getTime()) ? new Date(0).toISOString() : at.toISOString();
}

/** "42s" under a minute, else "2m 5s"; whole seconds rounded half up; a negative duration reads "0s". */
export function elapsedText(durationMs: number): string {
  const seconds = Math.max(0, Math.floor(durationMs / 1000 + 0.5));
  if (seconds < 60) return `${seconds}s`;
  return `${Math.floor(seconds / 60)}m ${seconds % 60}s`;
}

/**
 * A queue id: the time padded to 15 digits, "-", 8 characters of a random UUID. All queue ids
 * have one length, so the store's name order is their time order.
 */
export function newQueueId(nowMs: number, uuid: string): string {
  return `${String(nowMs).padStart(15, '0')}-${uuid.slice(0, 8)}`;
}

/** A flight id: the unpadded time, "-", 8 characters of a random UUID. */
export function newFlightId(nowMs: number, uuid: string): string {
  return `${nowMs}-${uuid.slice(0, 8)}`;
}
