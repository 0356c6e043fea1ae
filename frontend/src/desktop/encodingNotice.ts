import type { OpenedScript } from '../files/importScript';

/**
 * The one-time notice for a file that was not UTF-8 and was read as
 * Windows-1252; none for any other file.
 */
export function encodingNotice(fileName: string, opened: OpenedScript): { title: string; text: string } | undefined {
  if (opened.source?.encoding !== 'windows-1252') return undefined;
  return {
    title: 'Converted from Windows-1252',
    text: `${fileName} was not saved as UTF-8 text. Tessaline read it as Windows-1252; saving writes it as UTF-8.`,
  };
}
