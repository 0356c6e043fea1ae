/**
 * What a save writes: for a file of text saved back to itself, the file's
 * own text with the writer's edits placed onto it, so that every line the
 * writer did not change keeps its bytes; for anything else the whole text in
 * the path's format.
 */
import { mergeEditsIntoFile } from '../files/fileTextMerge';
import { importScriptText } from '../files/importScript';
import { editorTextOf } from '../model/editorText';
import { fileContentsFor, type DesktopDocument, type OnDiskText } from './desktopDocument';
import { scriptFormatOf } from './fileNames';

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
