import { isWhitespace } from '../model/whitespace';

/**
 * The standard PDF fonts show only the characters of their single-byte
 * encoding: printable ASCII, Latin-1 and a few typographic marks. A text with
 * any other character is printed in the embedded packed faces instead, and
 * what those lack as a substitute.
 */

/** What a character that no font of the PDF can show is printed as. */
export const missingGlyphSubstitute = '?';

/** The characters above Latin-1 that the standard encoding holds. */
const typographic = new Set(
  [
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017d, 0x017e, 0x0192, 0x02c6, 0x02dc, 0x2013, 0x2014, 0x2018, 0x2019,
    0x201a, 0x201c, 0x201d, 0x201e, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203a, 0x20ac, 0x2122,
  ].map((code) => String.fromCodePoint(code)),
);

const lineBreaks = new Set(['\n', '\r', '\u0085', '\u2028', '\u2029']);

/** A character as printed: every kind of whitespace and line break as a plain space. */
export function printedCharacter(ch: string): string {
  return isWhitespace(ch) || lineBreaks.has(ch) ? ' ' : ch;
}

function showable(ch: string): boolean {
  const code = ch.codePointAt(0)!;
  return (code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff) || typographic.has(ch);
}

/**
 * The text as the standard Courier font can show it: whitespace and line
 * breaks become plain spaces, and every other character outside the font's
 * encoding (a whole pair for a character beyond the Basic Multilingual Plane,
 * a lone surrogate, a control character) becomes one `missingGlyphSubstitute`.
 * A text that needs no change is returned as it is.
 */
export function standardFontText(text: string): string {
  if (isPlainAscii(text)) return text;
  let out = '';
  for (const ch of text) {
    if (showable(ch)) out += ch;
    else if (isWhitespace(ch) || lineBreaks.has(ch)) out += ' ';
    else out += missingGlyphSubstitute;
  }
  return out;
}

/** Whether the standard Courier fonts show every character of the text (whitespace counting as spaces). */
export function fitsStandardFonts(text: string): boolean {
  if (isPlainAscii(text)) return true;
  for (const ch of text) if (!showable(printedCharacter(ch))) return false;
  return true;
}

function isPlainAscii(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x20 || code > 0x7e) return false;
  }
  return true;
}
