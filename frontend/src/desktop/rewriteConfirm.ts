/**
 * The question before the first save over a file that was converted when it
 * opened: the save rewrites the file in the program's own form, which may
 * lose what the file held beyond the script.
 */
import type { DesktopPlatform } from './desktopPlatform';
import { fileNameOf, scriptFormatOf } from './fileNames';

/** The buttons of the box, left to right; Save As… is the default. */
export const rewriteChoices = Object.freeze({ saveAs: 'Save As…', save: 'Save', cancel: 'Cancel' });

/** What the user chose: keep the file and save elsewhere, rewrite it, or neither. */
export type RewriteAnswer = 'saveAs' | 'save' | 'cancel';

/** What a rewrite of the file at `path` may lose, for the user. */
export function rewriteWarning(path: string): string {
  if (scriptFormatOf(path) === 'fdx') {
    return 'Tessaline will rewrite this Final Draft file in its own form; formatting and elements it does not use will not be kept';
  }
  return 'Tessaline will rewrite this file in its own form; the spacing, line breaks and text encoding it was read with will not be kept';
}

/** Asks in a native box before the file at `path` is rewritten; a closed box counts as Cancel. */
export async function askBeforeRewrite(platform: DesktopPlatform, path: string): Promise<RewriteAnswer> {
  const chosen = await platform.choose(rewriteWarning(path), {
    title: `Save over ${fileNameOf(path)}?`,
    kind: 'warning',
    choices: [rewriteChoices.cancel, rewriteChoices.save, rewriteChoices.saveAs],
    defaultChoice: rewriteChoices.saveAs,
  });
  if (chosen === rewriteChoices.saveAs) return 'saveAs';
  return chosen === rewriteChoices.save ? 'save' : 'cancel';
}
