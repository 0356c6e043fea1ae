import { describe, expect, it, vi } from 'vitest';
import {
  fittedTextSize,
  formatHistoryTime,
  historyRows,
  historyTexts,
  hunkLabel,
  loadHistoryList,
  loadHistoryVersion,
  moreChangesNote,
  savesText,
  versionPath,
  type HistoryEntry,
} from './editHistory';

const entry = (id: string, to: string, extra: Partial<HistoryEntry> = {}): HistoryEntry => ({ id, to, saves: 1, added: 1, removed: 0, changes: [], ...extra });
const json = (status: number, body: unknown): Response => new Response(JSON.stringify(body), { status });

describe('history rows', () => {
  it('lists the entries newest first, then the start row that asks with &before=1', () => {
    const rows = historyRows({ entries: [entry('vA', '2026-03-02T10:00:00Z'), entry('vB', '2026-03-01T10:00:00Z')], start: { id: 'vS', at: '2026-02-01T10:00:00Z' } });
    expect(rows.map((r) => [r.key, r.edit, r.current, r.before, r.at])).toEqual([
      ['vA', 'vA', true, false, '2026-03-02T10:00:00Z'],
      ['vB', 'vB', false, false, '2026-03-01T10:00:00Z'],
      ['before:vS', 'vS', false, true, '2026-02-01T10:00:00Z'],
    ]);
    expect(versionPath('s 1', rows[2])).toBe('/api/script-history?id=s%201&version=vS&before=1');
    expect(versionPath('s1', rows[1])).toBe('/api/script-history?id=s1&version=vB');
  });

  it('gives no rows for an empty list without a start', () => {
    expect(historyRows({ entries: [] })).toEqual([]);
  });

  it.each([
    [1, '1 save'],
    [3, '3 saves'],
  ])('counts %d saves as %s', (saves, text) => {
    expect(savesText(saves)).toBe(text);
  });
});

describe('formatHistoryTime', () => {
  // Local times: the view shows every time in the local time zone.
  const now = new Date(2026, 2, 14, 15, 30);
  it.each([
    ['earlier today', new Date(2026, 2, 14, 9, 5), 'Today 9:05 AM'],
    ['the previous calendar day', new Date(2026, 2, 13, 23, 40), 'Yesterday 11:40 PM'],
    ['older', new Date(2026, 2, 2, 16, 0), 'Mar 2, 4:00 PM'],
    ['noon', new Date(2026, 0, 5, 12, 0), 'Jan 5, 12:00 PM'],
    ['just after midnight', new Date(2026, 2, 14, 0, 1), 'Today 12:01 AM'],
  ])('%s', (_name, time, text) => {
    expect(formatHistoryTime(time.toISOString(), now)).toBe(text);
  });

  it('takes "yesterday" as the date 24 hours before now, not any earlier day', () => {
    const early = new Date(2026, 2, 14, 0, 30);
    expect(formatHistoryTime(new Date(2026, 2, 13, 8, 0), early)).toBe('Yesterday 8:00 AM');
    expect(formatHistoryTime(new Date(2026, 2, 12, 23, 0), early)).toBe('Mar 12, 11:00 PM');
  });
});

describe('hunk labels and notes', () => {
  it.each([
    [{ page: 0, scene: 'INT. HOUSE - DAY', sceneNumber: '1', lines: [] }, 'Title page'],
    [{ page: 1, lines: [] }, 'Before the first scene'],
    [{ page: 1, scene: '', sceneNumber: '', lines: [] }, 'Before the first scene'],
    [{ page: 2, scene: 'INT. HOUSE - DAY', sceneNumber: '4', lines: [] }, '4. INT. HOUSE - DAY'],
    [{ page: 2, scene: 'EXT. YARD - NIGHT', sceneNumber: '', lines: [] }, 'EXT. YARD - NIGHT'],
  ])('%j reads %s', (hunk, label) => {
    expect(hunkLabel(hunk)).toBe(label);
  });

  it.each([
    [0, ''],
    [1, '1 more changed line not shown.'],
    [7, '7 more changed lines not shown.'],
  ])('more %d', (more, note) => {
    expect(moreChangesNote(more)).toBe(note);
  });

  it.each([
    [15, 400, 8],
    [15, 1000, 15],
    [15, 32 + 51 * 10, 10],
  ])('a look size of %d in a pane %d wide gives %d', (size, width, fitted) => {
    expect(fittedTextSize(size, width)).toBeCloseTo(fitted);
  });
});

describe('history requests', () => {
  const row = historyRows({ entries: [entry('v2', '2026-03-02T10:00:00Z')] })[0];

  it('reads the list and reports nothing', async () => {
    const report = vi.fn();
    const fetchApi = vi.fn(async () => json(200, { data: { entries: [entry('v2', 't')], start: { id: 'v1', at: 't0' } } }));
    const result = await loadHistoryList(fetchApi, 's/1', report);
    expect(fetchApi).toHaveBeenCalledWith('/api/script-history?id=s%2F1');
    expect(result).toMatchObject({ ok: true, list: { entries: [{ id: 'v2' }], start: { id: 'v1' } } });
    expect(report).not.toHaveBeenCalled();
  });

  it.each([
    ['a server error', async () => json(500, { error: 'x' }), 'Script history: 500'],
    ['a network failure', async () => Promise.reject(new TypeError('Load failed')), 'Load failed'],
    ['an unreadable body', async () => new Response('<html>', { status: 200 }), undefined],
  ])('reports a list failing by %s', async (_name, answer, message) => {
    const report = vi.fn();
    expect(await loadHistoryList(answer, 's1', report)).toEqual({ ok: false, error: historyTexts.listFailed });
    expect(report).toHaveBeenCalledWith(expect.any(Error), 'script-history:list');
    if (message) expect(report.mock.calls[0][0].message).toBe(message);
  });

  it('shows the failure text for a list answer without data, with no report', async () => {
    const report = vi.fn();
    expect(await loadHistoryList(async () => json(200, {}), 's1', report)).toEqual({ ok: false, error: historyTexts.listFailed });
    expect(report).not.toHaveBeenCalled();
  });

  it('reads a version with its changes', async () => {
    const hunks = [{ page: 1, lines: [{ kind: 'added', element: 'action', indent: 0, width: 60, parts: [{ text: 'Rain.', changed: true }] }] }];
    const result = await loadHistoryVersion(async () => json(200, { data: { content: 'Rain.\n', changes: { hunks, more: 2 } } }), 's1', row, vi.fn());
    expect(result).toEqual({ ok: true, version: { content: 'Rain.\n', changes: { hunks, more: 2 } } });
  });

  it.each([
    ['410, not reported', 410, historyTexts.versionGone, false],
    ['another status, reported', 500, historyTexts.versionFailed, true],
  ])('a version answered %s', async (_name, status, error, reported) => {
    const report = vi.fn();
    expect(await loadHistoryVersion(async () => json(status, { error: 'x' }), 's1', row, report)).toEqual({ ok: false, error });
    expect(report.mock.calls.length > 0).toBe(reported);
    if (reported) expect(report).toHaveBeenCalledWith(expect.objectContaining({ message: 'Script version: 500' }), 'script-history:version');
  });
});
