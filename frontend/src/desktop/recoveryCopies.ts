/**
 * Recovery copies: the text of an open document that has unsaved changes,
 * kept in local storage as the writer types, so that neither a crash of the
 * page nor one of the program loses what was typed. The untitled script
 * keeps its copy under the draft key; a document read from a file keeps one
 * under that file's path (whether or not it can be saved back there). A copy
 * goes when its document is saved, closed or discarded.
 *
 * Each copy lives under a key of its own, so that typing rewrites only its
 * own text; a small index lists the copies, newest first.
 */
import type { DesktopDocument } from './desktopDocument';
import type { DesktopStorage } from './desktopWorkflow';

/** The index of the copies: [{source, savedAt}], newest first. */
export const recoveryIndexKey = 'tessaline-desktop-recovery';
/**
 * The key holding the text of the copy of `source`, stored as it is: the copy is written at
 * every change report, and the JSON text of a long script costs the web view several times
 * what the script itself does to store.
 */
export const recoveryTextKey = (source: string): string => `tessaline-desktop-recovery-text:${source}`;
/** Where earlier versions kept the copy of `source`, as JSON text; read when there is no plain copy, and removed when one is written. */
export const recoveryJsonKey = (source: string): string => `tessaline-desktop-recovery:${source}`;
/** The source of the document that was open last ('' for the untitled script); gone when none is. */
export const openDocumentKey = 'tessaline-desktop-open';
/** Copies kept at most; the oldest go first. */
export const maxRecoveryCopies = 8;

/** One recovery copy: the file it belongs to, its text and when it was written. */
export interface RecoveryCopy {
  readonly source: string;
  readonly text: string;
  readonly savedAt: number;
}

interface IndexEntry {
  readonly source: string;
  readonly savedAt: number;
}

/** The file a document's copy is named after; null for the untitled script, whose copy is the draft. */
export function recoverySourceOf(document: DesktopDocument): string | null {
  return document.path ?? document.openedFrom ?? null;
}

function readIndex(storage: DesktopStorage): IndexEntry[] {
  const stored = storage.storageGetJSON(recoveryIndexKey, []);
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (entry): entry is IndexEntry =>
      typeof entry === 'object' && entry !== null && typeof entry.source === 'string' && typeof entry.savedAt === 'number',
  );
}

/** The text of the copy of `source`: the plain copy, else one an earlier version wrote. */
function copyText(storage: DesktopStorage, source: string): string | undefined {
  const text = storage.storageGet(recoveryTextKey(source));
  if (typeof text === 'string') return text;
  const earlier = storage.storageGetJSON(recoveryJsonKey(source), null);
  return typeof earlier === 'string' ? earlier : undefined;
}

function removeCopyText(storage: DesktopStorage, source: string): void {
  storage.storageRemove(recoveryTextKey(source));
  storage.storageRemove(recoveryJsonKey(source));
}

/** Keeps `text` as the copy of `source`, the newest of all. */
export function keepRecoveryCopy(storage: DesktopStorage, source: string, text: string, now: number): void {
  storage.storageSet(recoveryTextKey(source), text);
  storage.storageRemove(recoveryJsonKey(source));
  const index = [{ source, savedAt: now }, ...readIndex(storage).filter((entry) => entry.source !== source)];
  for (const dropped of index.splice(maxRecoveryCopies)) removeCopyText(storage, dropped.source);
  storage.storageSetJSON(recoveryIndexKey, index);
}

/** Forgets the copy of `source`, if there is one. */
export function dropRecoveryCopy(storage: DesktopStorage, source: string): void {
  const index = readIndex(storage);
  const kept = index.filter((entry) => entry.source !== source);
  removeCopyText(storage, source);
  if (kept.length !== index.length) storage.storageSetJSON(recoveryIndexKey, kept);
}

/** The copy an index entry names, when its text can be read. */
function copyAt(storage: DesktopStorage, entry: IndexEntry): RecoveryCopy | undefined {
  const text = copyText(storage, entry.source);
  return text === undefined ? undefined : { ...entry, text };
}

/** The copies whose text can be read, newest first. */
export function recoveryCopies(storage: DesktopStorage): RecoveryCopy[] {
  return readIndex(storage).flatMap((entry) => copyAt(storage, entry) ?? []);
}

/**
 * The copy of `source`, when there is one. Only its own text is read: each copy is a whole
 * script, and the others need not be read to open one file.
 */
export function recoveryCopyOf(storage: DesktopStorage, source: string): RecoveryCopy | undefined {
  const entry = readIndex(storage).find((candidate) => candidate.source === source);
  return entry && copyAt(storage, entry);
}

/** The newest copy whose text can be read; the texts of older copies are not read. */
export function newestRecoveryCopy(storage: DesktopStorage): RecoveryCopy | undefined {
  for (const entry of readIndex(storage)) {
    const copy = copyAt(storage, entry);
    if (copy) return copy;
  }
  return undefined;
}

/** The question asked before a copy replaces what its file holds. */
export function restoreQuestion(name: string): string {
  return `Restore unsaved changes to ${name}?`;
}

/** Whether a copy found for a document just opened is offered first or put back at once. */
export type RestoreMode = 'ask' | 'apply';

/** The recovery copies as the desktop workflow keeps them for its one open document. */
export interface DocumentRecovery {
  /** After every change of the open document: while it is unsaved, its copy follows its text. */
  follow(document: DesktopDocument): void;
  /** The document was saved, closed or discarded: its copy (or the untitled draft) goes. */
  forget(document: DesktopDocument): void;
  /** Notes which document is open, so that a reload after a crash opens it again. */
  noteOpen(document: DesktopDocument | null): void;
  /** The source of the document open when the page went away: '' for the untitled script. */
  lastOpen(): string | undefined;
  /**
   * The text to put back into `document`, just opened, from `copy` (its file's copy as found
   * before the file was opened), when it differs from the file: asked for ("Restore unsaved
   * changes to NAME?") or taken at once. A copy the writer declines is dropped; one that holds
   * what the file holds is dropped without a question.
   */
  restorable(document: DesktopDocument, copy: RecoveryCopy | undefined, mode: RestoreMode): Promise<string | undefined>;
  /** The newest copy of a file, if any. */
  newest(): RecoveryCopy | undefined;
  /** The copy of `source`, if any. */
  copyOf(source: string): RecoveryCopy | undefined;
  /** Asks whether the copy should be put back; a no drops it. */
  ask(copy: RecoveryCopy): Promise<boolean>;
}

/** What the recovery needs: storage, a yes-or-no question, the time and the draft key. */
export interface DocumentRecoveryDeps {
  readonly storage: DesktopStorage;
  readonly ask: (text: string, title: string) => Promise<boolean>;
  readonly now: () => number;
  readonly draftKey: string;
  readonly nameOf: (source: string) => string;
}

export function createDocumentRecovery(deps: DocumentRecoveryDeps): DocumentRecovery {
  const { storage } = deps;

  const ask = async (copy: RecoveryCopy): Promise<boolean> => {
    const name = deps.nameOf(copy.source);
    const yes = await deps.ask(restoreQuestion(name), 'Unsaved changes');
    if (!yes) dropRecoveryCopy(storage, copy.source);
    return yes;
  };

  return {
    follow(document) {
      // A clean document leaves its copy alone: only a save or a discard takes it away, so a
      // file opened and not yet offered its copy cannot lose it.
      if (document.text === document.savedText) return;
      const source = recoverySourceOf(document);
      if (source === null) storage.storageSetJSON(deps.draftKey, document.text);
      else keepRecoveryCopy(storage, source, document.text, deps.now());
    },
    forget(document) {
      const source = recoverySourceOf(document);
      if (source === null) storage.storageRemove(deps.draftKey);
      else dropRecoveryCopy(storage, source);
    },
    noteOpen(document) {
      if (document === null) storage.storageRemove(openDocumentKey);
      else storage.storageSetJSON(openDocumentKey, recoverySourceOf(document) ?? '');
    },
    lastOpen() {
      const stored = storage.storageGetJSON(openDocumentKey, null);
      return typeof stored === 'string' ? stored : undefined;
    },
    async restorable(document, copy, mode) {
      if (!copy) return undefined;
      if (copy.text === document.text) {
        dropRecoveryCopy(storage, copy.source);
        return undefined;
      }
      if (mode === 'ask' && !(await ask(copy))) return undefined;
      return copy.text;
    },
    newest: () => newestRecoveryCopy(storage),
    copyOf: (source) => recoveryCopyOf(storage, source),
    ask,
  };
}
