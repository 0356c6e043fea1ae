/**
 * Where the save and export dialogs open: in the script's own folder (the file it is saved to,
 * or the one it was converted from), else in the folder last chosen in a file dialog, else in
 * the folder of the most recent script. Only the proposed name is given when none is known, and
 * the dialog then opens where the platform chooses.
 */
import type { DesktopDocument } from './desktopDocument';
import { folderOf } from './fileNames';

/** `name` inside `folder`, with the separator the folder's path uses. */
export function pathInFolder(folder: string, name: string): string {
  const separator = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

/** The folders a dialog can start in, with the last one a dialog answered. */
export interface DialogFolders {
  /** The default path for a dialog that proposes `name` for `document`. */
  startPath(document: DesktopDocument, name: string): string;
  /** Remembers the folder of a path that a file dialog answered. */
  chosen(path: string): void;
}

/** `recent` is read at each use: its first entry stands for the last folder of earlier runs. */
export function createDialogFolders(recent: () => readonly string[]): DialogFolders {
  let last = '';
  return {
    startPath(document, name) {
      const own = folderOf(document.path ?? document.openedFrom ?? '');
      const folder = own || last || folderOf(recent()[0] ?? '');
      return folder ? pathInFolder(folder, name) : name;
    },
    chosen(path) {
      const folder = folderOf(path);
      if (folder) last = folder;
    },
  };
}
