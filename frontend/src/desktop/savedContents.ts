/**
 * What a save writes: for a file of text saved back to itself, the file's
 * own text with the writer's edits placed onto it, so that every line the
 * writer did not change keeps its bytes; for anything else the whole text in
 * the path's format.
 */
import { mergeEditsIntoFile } from '../files/fileTextMerge';
import { importScriptText } from '../files/importScript';
import { editorTextOf } from '../model/editorText';
import { writeFdx } from '../files/fdxExport';
import type { DesktopDocument, OnDiskText } from './desktopDocument';
import { fileExtensionOf, scriptFormatOf } from './fileNames';

/** The contents to write, and what the file then holds (for a file of text). */
export interface SavedContents {
  readonly contents: string;
  readonly onDisk?: OnDiskText;
}

const byteOrderMark = '\uFEFF';

/** The editor text that a file's text reads as when it is opened again. */
function readsAs(path: string): (text: string) => string {
  const fountain = scriptFormatOf(path) === 'fountain';
  return (text) => editorTextOf(importScriptText(text, undefined, { fountain }));
}

/** What saving `text`, the document's current text, to `path` writes. */
export function savedContents(document: DesktopDocument, path: string, text: string): SavedContents {
  const format = scriptFormatOf(path);
  const disk = document.onDisk;
  if (disk && path === document.path && (format === 'fountain' || format === 'text')) {
    const base = disk.editorText ?? editorTextOf(disk.readAs);
    // A text the editor never reported is the text the file was read as.
    const next = text === disk.readAs ? base : text;
    const merged = mergeEditsIntoFile(disk.text, base, next, readsAs(path));
    return {
      contents: disk.byteOrderMark ? byteOrderMark + merged.text : merged.text,
      onDisk: { text: merged.text, byteOrderMark: disk.byteOrderMark, readAs: text, editorText: next },
    };
  }
  const contents = fileContentsFor(path, text);
  if (format !== 'fountain' && format !== 'text') return { contents };
  return { contents, onDisk: { text: contents, byteOrderMark: false, readAs: text } };
}

/** Thrown when a script is to be saved under an extension no script is written in. */
export class UnsavableFormatError extends Error {
  override readonly name = 'UnsavableFormatError';
}

/** The text a save writes to `path`: FDX for .fdx, the text itself for Fountain and plain text. */
export function fileContentsFor(path: string, text: string): string {
  switch (scriptFormatOf(path)) {
    case 'fdx':
      return writeFdx(text);
    case 'fountain':
    case 'text':
      return text;
    default:
      throw new UnsavableFormatError(`cannot save a screenplay as .${fileExtensionOf(path)}`);
  }
}
