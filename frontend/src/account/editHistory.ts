/**
 * The edit history of an account script as the service answers it, the rows the history view
 * lists, the texts it shows, and the two requests it makes. Pure but for the requests, which
 * go through the fetch and the report sink the caller passes.
 */
import type { ApiFetch } from './accountLists';

/** One change of an entry: the text taken out and the text put in (either may be empty). */
export interface HistoryChange {
  readonly out: string;
  readonly ins: string;
}

/** Saves of one author close in time, newest first in the list. */
export interface HistoryEntry {
  readonly id: string;
  /** Time of the entry's last save. */
  readonly to: string;
  readonly by?: string;
  readonly saves: number;
  readonly added: number;
  readonly removed: number;
  readonly changes: readonly HistoryChange[];
}

/** The oldest kept version: the state before the listed entries. */
export interface HistoryStart {
  readonly id: string;
  readonly at: string;
}

export interface HistoryList {
  readonly entries: readonly HistoryEntry[];
  readonly start?: HistoryStart;
}

export interface LinePart {
  readonly text: string;
  readonly changed: boolean;
}

export interface HunkLine {
  readonly kind: 'same' | 'removed' | 'added';
  readonly element: string;
  /** Left indent in character columns. */
  readonly indent: number;
  /** Text width in character columns. */
  readonly width: number;
  readonly parts: readonly LinePart[];
}

export interface ChangeHunk {
  /** 0 is the title page. */
  readonly page: number;
  readonly scene?: string;
  readonly sceneNumber?: string;
  readonly lines: readonly HunkLine[];
}

export interface VersionChanges {
  readonly hunks: readonly ChangeHunk[];
  /** Further changed lines that are not in the hunks. */
  readonly more: number;
}

/** One version as the version request answers it. */
export interface HistoryVersion {
  readonly content: string;
  readonly changes: VersionChanges;
}

/** One row of the list. */
export interface HistoryRow {
  readonly key: string;
  /** The version identity to ask for. */
  readonly edit: string;
  /** The start row, "Before these changes". */
  readonly before: boolean;
  /** The newest entry. */
  readonly current: boolean;
  readonly entry?: HistoryEntry;
  readonly at: string;
}

/** The rows of a list: one per entry in list order, then the start row when there is a start. */
export function historyRows(list: HistoryList): HistoryRow[] {
  const rows: HistoryRow[] = list.entries.map((entry, i) => ({ key: entry.id, edit: entry.id, before: false, current: i === 0, entry, at: entry.to }));
  if (list.start) rows.push({ key: `before:${list.start.id}`, edit: list.start.id, before: true, current: false, at: list.start.at });
  return rows;
}

/** The path of the version request of a row. */
export function versionPath(scriptId: string, row: HistoryRow): string {
  return `/api/script-history?id=${encodeURIComponent(scriptId)}&version=${encodeURIComponent(row.edit)}${row.before ? '&before=1' : ''}`;
}

/** The path of the list request. */
export function historyListPath(scriptId: string): string {
  return `/api/script-history?id=${encodeURIComponent(scriptId)}`;
}

const usDate = new Intl.DateTimeFormat('en-US', { year: 'numeric', month: 'numeric', day: 'numeric' });
const usClock = new Intl.DateTimeFormat('en-US', { hour: 'numeric', minute: '2-digit', hour12: true });
const usMonthDay = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' });

/** The clock time as '3:05 PM' (the formatter's narrow spaces made plain). */
function clockText(time: Date): string {
  return usClock.format(time).replace(/[\u202f\u00a0]/g, ' ');
}

/**
 * A time as the view shows it, in the local time zone: "Today 9:05 AM", "Yesterday 11:40 PM"
 * (the calendar date of 24 hours before now), else 'Mar 2, 4:00 PM'.
 */
export function formatHistoryTime(time: string | number | Date, now: Date = new Date()): string {
  const at = new Date(time);
  if (Number.isNaN(at.getTime())) return '';
  const day = usDate.format(at);
  if (day === usDate.format(now)) return `Today ${clockText(at)}`;
  if (day === usDate.format(new Date(now.getTime() - 24 * 3_600_000))) return `Yesterday ${clockText(at)}`;
  return `${usMonthDay.format(at)}, ${clockText(at)}`;
}

/** "1 save" or "3 saves". */
export function savesText(saves: number): string {
  return saves === 1 ? '1 save' : `${saves} saves`;
}

/** The label of a hunk: "Title page", "4. INT. HOUSE - DAY", the heading alone, or "Before the first scene". */
export function hunkLabel(hunk: ChangeHunk): string {
  if (hunk.page === 0) return 'Title page';
  if (!hunk.scene) return 'Before the first scene';
  return hunk.sceneNumber ? `${hunk.sceneNumber}. ${hunk.scene}` : hunk.scene;
}

/** The note under the hunks; empty when every changed line is shown. */
export function moreChangesNote(more: number): string {
  if (more <= 0) return '';
  return `${more === 1 ? '1 more changed line' : `${more} more changed lines`} not shown.`;
}

/** Columns of a page, the left margin in columns, a character's width per pixel of text size. */
export const historyPage = Object.freeze({ columns: 85, leftMargin: 15, markColumn: 13, charWidth: 0.6, minSize: 8, margin: 32 });

/** The text size at which a page of 85 characters fits a pane of that width, less 16 pixels each side. */
export function fittedTextSize(lookSize: number, paneWidth: number): number {
  const fits = (paneWidth - historyPage.margin) / (historyPage.columns * historyPage.charWidth);
  return Math.max(historyPage.minSize, Math.min(lookSize, fits));
}

/** Reports a failure under an operation name. */
export type HistoryReport = (failure: unknown, operation: string) => void;

export const historyTexts = Object.freeze({
  listFailed: 'Could not load the history. Try again.',
  listEmpty: 'No changes saved in the last 30 days.',
  versionGone: 'This version is no longer in the history.',
  versionFailed: 'Could not load this version. Try again.',
});

/** The list, or the text shown in its place. */
export type HistoryListResult = { readonly ok: true; readonly list: HistoryList } | { readonly ok: false; readonly error: string };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Asks for a script's history; failures are reported as "script-history:list". */
export async function loadHistoryList(fetchApi: ApiFetch, scriptId: string, report: HistoryReport): Promise<HistoryListResult> {
  let data: unknown;
  try {
    const response = await fetchApi(historyListPath(scriptId));
    if (!response.ok) throw new Error(`Script history: ${response.status}`);
    const body: unknown = await response.json();
    data = isRecord(body) ? body.data : undefined;
  } catch (failure) {
    report(failure, 'script-history:list');
    return { ok: false, error: historyTexts.listFailed };
  }
  if (!isRecord(data)) return { ok: false, error: historyTexts.listFailed };
  const entries = Array.isArray(data.entries) ? (data.entries.filter(isRecord) as unknown as HistoryEntry[]) : [];
  const start = isRecord(data.start) ? (data.start as unknown as HistoryStart) : undefined;
  return { ok: true, list: { entries, ...(start ? { start } : {}) } };
}

/** The version, or the text shown in its place. */
export type HistoryVersionResult = { readonly ok: true; readonly version: HistoryVersion } | { readonly ok: false; readonly error: string };

/** Asks for one version; 410 is told without a report, other failures reported as "script-history:version". */
export async function loadHistoryVersion(fetchApi: ApiFetch, scriptId: string, row: HistoryRow, report: HistoryReport): Promise<HistoryVersionResult> {
  try {
    const response = await fetchApi(versionPath(scriptId, row));
    if (response.status === 410) return { ok: false, error: historyTexts.versionGone };
    if (!response.ok) throw new Error(`Script version: ${response.status}`);
    const body: unknown = await response.json();
    const data = isRecord(body) ? body.data : undefined;
    if (!isRecord(data) || typeof data.content !== 'string') throw new Error('Script version: the answer holds no text');
    const changes = isRecord(data.changes) ? data.changes : {};
    return {
      ok: true,
      version: {
        content: data.content,
        changes: {
          hunks: Array.isArray(changes.hunks) ? (changes.hunks.filter(isRecord) as unknown as ChangeHunk[]) : [],
          more: typeof changes.more === 'number' ? changes.more : 0,
        },
      },
    };
  } catch (failure) {
    report(failure, 'script-history:version');
    return { ok: false, error: historyTexts.versionFailed };
  }
}
