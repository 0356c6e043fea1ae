/**
 * The native telemetry store: three buckets of entries ("flights", "queue", "crashes") kept
 * under the program's data folder, and the identity of the running build. Every call is one
 * command of the shell; a failure rejects with the command's one-line text.
 */
import { invoke } from './native';

/** One of the store's three folders. */
export type TelemetryBucket = 'flights' | 'queue' | 'crashes';

/** One stored entry: its id, its text and its last-write time in Unix milliseconds (0 when unknown). */
export type TelemetryEntry = [id: string, text: string, lastWriteMs: number];

/** Version, build, operating-system version and device of the running program. */
export type IdentityParts = [version: string, build: string, osVersion: string, device: string];

export function telemetryPut(bucket: TelemetryBucket, id: string, text: string): Promise<void> {
  return invoke<void>('telemetry_put', { bucket, id, text });
}

export function telemetryRemove(bucket: TelemetryBucket, id: string): Promise<void> {
  return invoke<void>('telemetry_remove', { bucket, id });
}

/** The bucket's entries in name order; they are gone from the store afterwards. */
export function telemetryTake(bucket: TelemetryBucket): Promise<TelemetryEntry[]> {
  return invoke<TelemetryEntry[]>('telemetry_take', { bucket });
}

export function telemetryIdentity(): Promise<IdentityParts> {
  return invoke<IdentityParts>('telemetry_identity');
}

/** The user's home folder, as the shell resolves it. */
export function homeFolder(): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory: 'Home' });
}
