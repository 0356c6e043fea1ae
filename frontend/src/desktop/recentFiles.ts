/**
 * The recent-files list (paths, newest first, no duplicates, at most ten),
 * its labels, and the bookmark record that follows it.
 */
import { fileNameOf, folderOf } from './fileNames';

/** The longest the recent list grows. */
export const maxRecentFiles = 10;

/** The list with `path` first and the old list after it without that path, cut to ten. */
export function rememberRecent(list: readonly string[], path: string): string[] {
  return [path, ...list.filter((entry) => entry !== path)].slice(0, maxRecentFiles);
}

/**
 * One label per entry: its file name, or, where two or more entries share a
 * file name, the file name, " — " and the name of its folder (the bare file
 * name when the path has no folder).
 */
export function recentLabels(list: readonly string[]): string[] {
  const counts = new Map<string, number>();
  for (const path of list) {
    const name = fileNameOf(path);
    counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  return list.map((path) => {
    const name = fileNameOf(path);
    if ((counts.get(name) ?? 0) < 2) return name;
    const folder = folderOf(path);
    return folder === '' ? name : `${name} — ${fileNameOf(folder)}`;
  });
}

/** Stored bookmark texts by path. */
export type BookmarkRecord = Readonly<Record<string, string>>;

/**
 * The record with `path`'s bookmark set when `bookmark` is not empty, then cut
 * to the paths of `recent` that have a non-empty bookmark, in recent order.
 */
export function keepBookmarks(
  record: BookmarkRecord,
  path: string,
  bookmark: string | null | undefined,
  recent: readonly string[],
): Record<string, string> {
  const merged: Record<string, string> = { ...record };
  if (bookmark) merged[path] = bookmark;
  const kept: Record<string, string> = {};
  for (const entry of recent) {
    const text = Object.prototype.hasOwnProperty.call(merged, entry) ? merged[entry] : undefined;
    if (typeof text === 'string' && text !== '') kept[entry] = text;
  }
  return kept;
}

/** The stored recent list as paths: anything but an array of texts counts as empty. */
export function recentFromStored(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.filter((entry): entry is string => typeof entry === 'string');
}

/** The stored bookmark record: anything but an object counts as empty; only text values stay. */
export function bookmarksFromStored(value: unknown): Record<string, string> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return {};
  const kept: Record<string, string> = {};
  for (const [path, text] of Object.entries(value)) if (typeof text === 'string') kept[path] = text;
  return kept;
}
