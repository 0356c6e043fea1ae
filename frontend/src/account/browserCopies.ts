/**
 * Browser copies of account scripts: each script the account store has held keeps its text in
 * the web view's local storage under its own `localId`, listed under "bkfme-scripts", so a
 * crash, a closed window or a refused save loses nothing. Everything here is synchronous and
 * goes through the storage helpers, which never throw.
 *
 * Exported API:
 * - `LocalScriptEntry`, `DraftMeta`, the storage keys (`scriptStoreKeys`);
 * - `makeBrowserCopies(storage)` → `BrowserCopies` {`read`, `readOne`, `find`, `write`,
 *   `remove`, `prune`}: the list under "bkfme-scripts" and the texts under
 *   "bkfme-script:" + localId;
 * - `browserCopyTitle(text)`, `newLocalId(now, random)`, `utf8ByteLength(text)`.
 */

/** One browser copy in the list under "bkfme-scripts". */
export interface LocalScriptEntry {
  localId: string;
  /** The service's id; absent until the first save. */
  scriptId?: string;
  projectId?: string;
  /** The server's `updatedAt` that the text is based on, as it was sent (compared for equality only). */
  baseUpdatedAt?: unknown;
  /** The text holds changes the service has not confirmed. */
  dirty: boolean;
  revisionNumber: number;
  title: string;
  /** Last write of this copy, Unix milliseconds. */
  updatedAt: number;
  /**
   * A copy too large to send that was moved out of the way when its script was opened from
   * the server; it is kept, whatever else happens, until the user discards it.
   */
  setAside?: boolean;
}

/** The identity of the current draft, under "bkfme-script-meta". */
export interface DraftMeta {
  localId?: string;
  scriptId?: string;
  projectId?: string;
  baseUpdatedAt?: unknown;
  dirty?: boolean;
}

/** The local-storage keys of the account store. */
export const scriptStoreKeys = {
  draft: 'bkfme-script',
  draftMeta: 'bkfme-script-meta',
  copies: 'bkfme-scripts',
  copyTextPrefix: 'bkfme-script:',
  reading: 'bkfme-script-reading',
  sceneHeading: 'bkfme:script-scene-heading',
  projectScriptId: 'bkfme-project-script-id',
  projectScriptProject: 'bkfme-project-script-project',
} as const;

/** The storage helpers the copies use, plus a listing of the stored keys. */
export interface CopyStorage {
  storageGet<D = undefined>(key: string, fallback?: D): string | D;
  storageSet(key: string, value: string): void;
  storageRemove(key: string): void;
  /** Every key in the store; an empty list when it cannot be listed. */
  storageKeys(): string[];
}

/** The browser copies over one store. */
export interface BrowserCopies {
  /** The list; absent, unreadable or malformed reads as empty; entries without a text `localId` are dropped. */
  read(): LocalScriptEntry[];
  /** The entry of that `localId` with its text; none unless both exist. */
  readOne(localId: string): { entry: LocalScriptEntry; text: string } | undefined;
  /**
   * The copy of a script id: the most recently written dirty copy of it when one exists
   * (so unsaved work is never hidden behind a clean duplicate), else the first in list order.
   */
  find(scriptId: string): LocalScriptEntry | undefined;
  /** Replaces the entry of its `localId` (appended at the end); a blank text removes the copy. */
  write(entry: Omit<LocalScriptEntry, 'title' | 'updatedAt'> & { updatedAt?: number }, text: string, now: number): void;
  /** Removes a copy and its text. */
  remove(localId: string): void;
  /**
   * Removes what nothing can reach: texts under "bkfme-script:" without an entry, entries
   * without a text, and clean copies that `find` never answers (a clean copy's text is on the
   * service). The current draft's copy, set-aside copies and dirty copies always stay.
   */
  prune(draftLocalId: string | undefined): void;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The number of bytes of the text in UTF-8 (a lone surrogate counts as the 3 bytes of U+FFFD). */
export function utf8ByteLength(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

/** "l", the time in base 36, then up to six base-36 digits of a random fraction. */
export function newLocalId(now: number, random: number): string {
  const fraction = random.toString(36).split('.')[1] ?? '';
  return `l${now.toString(36)}${fraction.slice(0, 6)}`;
}

const titleLine = /^title[ \t]*:[ \t]*(.*)$/i;
const keyLine = /^[A-Za-z][A-Za-z ]*:/;

/** The title a copy is listed with: the title page's "Title:" value, else "Untitled". */
export function browserCopyTitle(text: string): string {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  if (!keyLine.test(lines[0] ?? '')) return 'Untitled';
  for (let i = 0; i < lines.length && lines[i].trim() !== ''; i++) {
    const found = titleLine.exec(lines[i]);
    if (!found) continue;
    let value = found[1].trim();
    const next = lines[i + 1];
    if (value === '' && next !== undefined && /^\s+\S/.test(next)) value = next.trim();
    const title = value.replace(/[*_]/g, '').trim();
    return title === '' ? 'Untitled' : title;
  }
  return 'Untitled';
}

function readEntry(value: unknown): LocalScriptEntry | undefined {
  if (!isRecord(value) || typeof value.localId !== 'string') return undefined;
  return value as unknown as LocalScriptEntry;
}

export function makeBrowserCopies(storage: CopyStorage): BrowserCopies {
  const textKey = (localId: string) => scriptStoreKeys.copyTextPrefix + localId;

  const read = (): LocalScriptEntry[] => {
    const stored = storage.storageGet(scriptStoreKeys.copies);
    if (typeof stored !== 'string') return [];
    let list: unknown;
    try {
      list = JSON.parse(stored);
    } catch {
      return [];
    }
    if (!Array.isArray(list)) return [];
    return list.map(readEntry).filter((entry): entry is LocalScriptEntry => entry !== undefined);
  };

  const store = (list: LocalScriptEntry[]) => storage.storageSet(scriptStoreKeys.copies, JSON.stringify(list));

  const find = (scriptId: string, list = read()): LocalScriptEntry | undefined => {
    const own = list.filter((entry) => entry.scriptId === scriptId && !entry.setAside);
    const dirty = own.filter((entry) => entry.dirty && storage.storageGet(textKey(entry.localId)) !== undefined);
    if (dirty.length > 0) return dirty.reduce((a, b) => (b.updatedAt >= a.updatedAt ? b : a));
    return own[0];
  };

  const remove = (localId: string) => {
    storage.storageRemove(textKey(localId));
    store(read().filter((entry) => entry.localId !== localId));
  };

  return {
    read,
    readOne(localId) {
      const entry = read().find((candidate) => candidate.localId === localId);
      const text = storage.storageGet(textKey(localId));
      return entry && typeof text === 'string' ? { entry, text } : undefined;
    },
    find: (scriptId) => find(scriptId),
    write(entry, text, now) {
      const others = read().filter((candidate) => candidate.localId !== entry.localId);
      if (text.trim() === '') {
        storage.storageRemove(textKey(entry.localId));
        store(others);
        return;
      }
      storage.storageSet(textKey(entry.localId), text);
      const { updatedAt, ...fields } = entry;
      others.push({ ...fields, title: browserCopyTitle(text), updatedAt: updatedAt ?? now });
      store(others);
    },
    remove,
    prune(draftLocalId) {
      const list = read();
      const kept = list.filter((entry) => {
        if (typeof storage.storageGet(textKey(entry.localId)) !== 'string') return false;
        if (entry.localId === draftLocalId || entry.setAside || entry.dirty) return true;
        return entry.scriptId !== undefined && find(entry.scriptId, list) === entry;
      });
      const keptIds = new Set(kept.map((entry) => entry.localId));
      for (const entry of list) if (!keptIds.has(entry.localId)) storage.storageRemove(textKey(entry.localId));
      for (const key of storage.storageKeys()) {
        if (key.startsWith(scriptStoreKeys.copyTextPrefix) && !keptIds.has(key.slice(scriptStoreKeys.copyTextPrefix.length))) {
          storage.storageRemove(key);
        }
      }
      if (kept.length !== list.length) store(kept);
    },
  };
}
