/**
 * The script open in the files place: where it is saved, the text as last
 * read from or written to there, and the text as the editor last reported it.
 * Documents are values; every change makes a new one.
 */
import type { OpenedScript } from '../files/importScript';
import { fileNameOf, fileStemOf, isSavablePath, scriptFormatOf } from './fileNames';

/** The open script of the files place. */
export interface DesktopDocument {
  /** The file it is saved to; null for an untitled script and a file that cannot be written back. */
  readonly path: string | null;
  /** The text as last read from or written to `path` (empty for an untitled script). */
  readonly savedText: string;
  /** The current text. */
  readonly text: string;
  /**
   * True for a file whose contents were converted on open (an FDX read into
   * script text, a repaired text file): what is on disk differs from
   * `savedText`, so the file is replaced only by an explicit Save or Save As,
   * never first by an autosave. Cleared by a successful save.
   */
  readonly convertedOnOpen?: boolean;
  /**
   * The file a document without a path was read from (a PDF, an unknown
   * type); it names the file that Save As proposes.
   */
  readonly openedFrom?: string;
  /** What the file at `path` holds, for a file of text that a save changes only where the writer did. */
  readonly onDisk?: OnDiskText;
}

/** The text of a script file as it stands on disk, and the script text it was read as. */
export interface OnDiskText {
  /** The file's text without its byte-order mark, line breaks as written. */
  readonly text: string;
  readonly byteOrderMark: boolean;
  /** The script text the file was read as (the document's `savedText` when it was read or written). */
  readonly readAs: string;
  /** The editor's text for `readAs`, once known. */
  readonly editorText?: string;
}

/** A script with no file and no text. */
export const untitledDocument: DesktopDocument = Object.freeze({ path: null, savedText: '', text: '' });

/** True when the current text differs from the saved one. */
export function isDirty(document: DesktopDocument): boolean {
  return document.text !== document.savedText;
}

/** True when the document has a path of a format it can be saved in. */
export function isSavable(document: DesktopDocument): boolean {
  return document.path !== null && isSavablePath(document.path);
}

/** True when an autosave may write the document now: savable, dirty and not awaiting its first explicit save. */
export function isAutosavable(document: DesktopDocument): boolean {
  return isSavable(document) && isDirty(document) && !document.convertedOnOpen;
}

/**
 * The document for a file opened at `path`. A file of a savable format keeps
 * its path; any other (PDF, unknown) opens without one and is dirty at once
 * unless its text is empty. A file read as text whose import changed what it
 * reads as (or its encoding) is converted on open; any other file of text
 * keeps what it holds, so that a save changes only what the writer changed.
 */
export function documentFromFile(path: string, opened: OpenedScript): DesktopDocument {
  const { text, source } = opened;
  if (!isSavablePath(path)) return { path: null, savedText: '', text, openedFrom: path };
  if (source?.converted) return { path, savedText: text, text, convertedOnOpen: true };
  if (source && scriptFormatOf(path) !== 'fdx') {
    return { path, savedText: text, text, onDisk: { text: source.text, byteOrderMark: source.byteOrderMark, readAs: text } };
  }
  return { path, savedText: text, text };
}

/**
 * The save status the editor shows: the workflow's own while a save runs or
 * has just finished; otherwise "held" while a converted file has changes that
 * autosave leaves for the first explicit save.
 */
export function shownSaveStatus<S extends string>(status: S, document: DesktopDocument | null): S | 'held' {
  if (status !== '' || !document) return status;
  return document.convertedOnOpen && isSavable(document) && isDirty(document) ? 'held' : status;
}

/**
 * The document after `saved.text` was written to `saved.path`, holding what
 * the file now holds; still dirty when the user typed during the write.
 */
export function markSaved(document: DesktopDocument, saved: { path: string; text: string; onDisk?: OnDiskText }): DesktopDocument {
  const next = { path: saved.path, savedText: saved.text, text: document.text };
  return saved.onDisk ? { ...next, onDisk: saved.onDisk } : next;
}

/** The document with the editor's latest text; path and saved text stay. */
export function withText(document: DesktopDocument, text: string): DesktopDocument {
  return document.text === text ? document : { ...document, text };
}

/** "Untitled" for a document without a path, else its file name. */
export function documentDisplayName(document: DesktopDocument): string {
  return document.path === null ? 'Untitled' : fileNameOf(document.path);
}

/** "• " while dirty, the display name, then " — Tessaline". */
export function windowTitleOf(document: DesktopDocument): string {
  return `${isDirty(document) ? '• ' : ''}${documentDisplayName(document)} — Tessaline`;
}

/**
 * The file name to propose for the document in `extension`: the name of its
 * file (or of the file it was read from) without the last extension, else "Untitled".
 */
export function suggestedFileName(document: DesktopDocument, extension: string): string {
  const named = document.path ?? document.openedFrom;
  const stem = named === undefined ? 'Untitled' : fileStemOf(named);
  return `${stem}.${extension}`;
}
