import { describe, expect, it } from 'vitest';
import type { TelemetryEntry } from '../platform/telemetryStore';
import { crashStackLimit, crashToReport, flightToReport } from './crashRecovery';
import { elapsedText, identityLabel, isoUtc, utcClockTime } from './telemetryText';

const started = Date.UTC(2026, 2, 1, 14, 3, 7);
const record = (fields: Record<string, unknown> = {}) =>
  JSON.stringify({
    operation: 'tessa.file.save',
    startedAt: started,
    backgrounded: false,
    metadata: { file_name: 'Pilot.fountain', chars: '5120', detected_by: 'mine' },
    name: 'Tessaline',
    version: '1.0.1',
    build: '',
    ...fields,
  });

describe('left-over flight records', () => {
  it('reads a run that ended 42 s into a visible save as a crash', () => {
    const report = flightToReport(['x', record(), started + 42_000]);
    expect(report).toEqual({
      operation: 'app.crash',
      severity: 'critical',
      errorType: 'Crash',
      message: 'Tessaline 1.0.1 quit during tessa.file.save (started 14:03:07 UTC, 42s in)',
      stack: null,
      metadata: {
        file_name: 'Pilot.fountain',
        chars: '5120',
        detected_by: 'flight_marker',
        in_flight: 'tessa.file.save',
        crashed_version: '1.0.1',
        crashed_build: '',
        flight_started_at: '2026-03-01T14:03:07.000Z',
        last_alive_at: '2026-03-01T14:03:49.000Z',
      },
    });
    expect(Object.keys(report!)).toEqual(['operation', 'severity', 'errorType', 'message', 'stack', 'metadata']);
  });

  it('reads a record marked in the background as an interruption, naming the build that wrote it', () => {
    const report = flightToReport(['x', record({ backgrounded: true, build: '77', version: '0.9' }), started + 125_000]);
    expect(report).toMatchObject({
      operation: 'app.interrupted',
      severity: 'warning',
      errorType: 'Interrupted',
      message: 'Tessaline 0.9 (77) was stopped in the background during tessa.file.save (started 14:03:07 UTC, 2m 5s in)',
      metadata: { crashed_version: '0.9', crashed_build: '77' },
    });
  });

  it('reads an unknown last-write time as 1970 and the elapsed time as 0s', () => {
    const report = flightToReport(['x', record(), 0])!;
    expect(report.message).toMatch(/, 0s in\)$/);
    expect(report.metadata.last_alive_at).toBe('1970-01-01T00:00:00.000Z');
  });

  it.each([
    ['text that is not JSON', '{"operation":'],
    ['a JSON value that is no record', '"tessa.print"'],
    ['a record without an operation', record({ operation: undefined })],
    ['an operation that is not text', record({ operation: 7 })],
    ['a start time that is not a number', record({ startedAt: '14:03' })],
    ['a start time no date can hold', record({ startedAt: 9e15 })],
  ])('drops %s', (_label, text) => {
    expect(flightToReport(['x', text, started])).toBeUndefined();
  });
});

describe('crash records', () => {
  const identity = { name: 'Tessaline', version: '1.0.2', build: '' };
  const entry = (text: string): TelemetryEntry => ['1772373787000-000000-panic', text, started];

  it('names the reporting run and keeps the rest of the record as the stack', () => {
    const text = 'index out of range\n/work/src/lib/run.cpp:40:7\nthread main\n   0: tessaline::run\n';
    expect(crashToReport(entry(text), identity)).toEqual({
      operation: 'app.crash',
      severity: 'critical',
      errorType: 'NativePanic',
      message: 'Tessaline 1.0.2 panicked: index out of range',
      stack: '/work/src/lib/run.cpp:40:7\nthread main\n   0: tessaline::run\n',
      metadata: { detected_by: 'native_panic', panic_at: '2026-03-01T14:03:07.000Z' },
    });
  });

  it.each([
    ['a message of two lines', 'first\nsecond\nx.cpp:1:1\nthread main\n', 'first', 'second\nx.cpp:1:1\nthread main\n'],
    ['an empty message', '\nx.cpp:1:1\nthread main\n', '', 'x.cpp:1:1\nthread main\n'],
    ['no line break at all', 'panic', 'panic', ''],
  ])('%s', (_label, text, first, stack) => {
    const report = crashToReport(entry(text), identity);
    expect(report.message).toBe(`Tessaline 1.0.2 panicked: ${first}`);
    expect(report.stack).toBe(stack);
  });

  it('cuts the stack at its first 16,000 UTF-16 units', () => {
    const frames = 'é'.repeat(crashStackLimit + 10);
    expect(crashToReport(entry(`m\n${frames}`), identity).stack).toBe('é'.repeat(crashStackLimit));
  });
});

describe('texts', () => {
  it.each([
    [0, '0s'],
    [42_000, '42s'],
    [59_499, '59s'],
    [59_500, '1m 0s'],
    [125_000, '2m 5s'],
    [3_725_000, '62m 5s'],
    [-5_000, '0s'],
  ])('elapsed %i ms reads %s', (ms, text) => {
    expect(elapsedText(ms)).toBe(text);
  });

  it.each([
    [{ name: 'Tessaline', version: '1.0.1', build: '' }, 'Tessaline 1.0.1'],
    [{ name: 'Tessaline', version: '1.0.1' }, 'Tessaline 1.0.1'],
    [{ name: 'Tessaline', version: '1.0.1', build: '2026.3' }, 'Tessaline 1.0.1 (2026.3)'],
  ])('labels %o as %s', (parts, label) => {
    expect(identityLabel(parts)).toBe(label);
  });

  it('writes UTC clock times and ISO times with milliseconds', () => {
    expect(utcClockTime(Date.UTC(2026, 0, 1, 0, 0, 9, 999))).toBe('00:00:09');
    expect(utcClockTime(Date.UTC(2026, 0, 1, 23, 59, 59))).toBe('23:59:59');
    expect(isoUtc(Date.UTC(2026, 0, 1, 23, 59, 59, 5))).toBe('2026-01-01T23:59:59.005Z');
  });
});
