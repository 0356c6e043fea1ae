/**
 * The notice before a PDF is exported or printed with characters that no
 * font of the PDF has: it names them and says what is printed in their
 * place, and the user goes on or cancels.
 */
import type { DesktopPlatform } from './desktopPlatform';
import { missingGlyphSubstitute } from '../files/pdfWriteEncoding';

/** The most characters the notice names one by one; the rest are counted. */
export const namedCharactersAtMost = 12;

const codeOf = (ch: string) => `U+${ch.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}`;

/** The notice's text: each character with its code (which names the invisible ones too), then how many more. */
export function unprintableNoticeText(characters: readonly string[]): string {
  const named = characters.slice(0, namedCharactersAtMost).map((ch) => `“${ch}” ${codeOf(ch)}`);
  const more = characters.length - named.length;
  const list = more > 0 ? `${named.join(', ')} and ${more} more` : named.join(', ');
  const they = characters.length === 1 ? 'It' : 'They';
  return `The PDF has no font for these characters: ${list}. ${they} will be printed as “${missingGlyphSubstitute}”.`;
}

/**
 * Whether to go on with the PDF (`action` names the button: "Export" or
 * "Print"): true at once when every character prints, else the user's choice;
 * a closed box counts as Cancel.
 */
export async function goOnDespiteUnprintable(platform: DesktopPlatform, characters: readonly string[], action: 'Export' | 'Print'): Promise<boolean> {
  if (characters.length === 0) return true;
  const chosen = await platform.choose(unprintableNoticeText(characters), {
    title: "Some characters can't be printed",
    kind: 'warning',
    choices: ['Cancel', action],
    defaultChoice: action,
  });
  return chosen === action;
}
