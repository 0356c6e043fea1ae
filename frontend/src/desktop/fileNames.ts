/**
 * File-name rules of the desktop workflow, shared by the menu, the welcome
 * screen, the window title and the save dialogs. Paths may use "/" or "\" as
 * separators (a path handed over from another system keeps its form).
 */

/** What a script file holds, by its extension. */
export type ScriptFormat = 'fountain' | 'fdx' | 'pdf' | 'text' | 'unknown';

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}

/** The text after the last "/" or "\"; the whole path when it holds neither. */
export function fileNameOf(path: string): string {
  return path.slice(lastSeparator(path) + 1);
}

/** The text before the last "/" or "\"; empty when there is none. */
export function folderOf(path: string): string {
  const at = lastSeparator(path);
  return at < 0 ? '' : path.slice(0, at);
}

/**
 * The file name's text after its last full stop, lower-cased; empty when the
 * name has no full stop or its only one opens the name (".fountain").
 */
export function fileExtensionOf(path: string): string {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

/** The format a path's extension stands for; "txt" and no extension are plain text. */
export function scriptFormatOf(path: string): ScriptFormat {
  const extension = fileExtensionOf(path);
  switch (extension) {
    case 'fountain':
    case 'fdx':
    case 'pdf':
      return extension;
    case 'txt':
    case '':
      return 'text';
    default:
      return 'unknown';
  }
}

/** True for a path that a script can be saved to: Fountain, FDX or plain text. */
export function isSavablePath(path: string): boolean {
  const format = scriptFormatOf(path);
  return format === 'fountain' || format === 'fdx' || format === 'text';
}

/** The file name without its last extension (a leading full stop is no extension). */
export function fileStemOf(path: string): string {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? name : name.slice(0, dot);
}
