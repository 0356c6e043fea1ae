/**
 * The text of a script file from its bytes: UTF-8 (with or without a
 * byte-order mark), UTF-16 with a byte-order mark, and, for bytes that are
 * not UTF-8, Windows-1252. A file holding NUL bytes is no text script.
 */

/** The encodings a script file is read in. */
export type ScriptEncoding = 'utf-8' | 'utf-16le' | 'utf-16be' | 'windows-1252';

/** A file's text as read: without its byte-order mark, line breaks as written. */
export interface DecodedScript {
  readonly text: string;
  readonly byteOrderMark: boolean;
  readonly encoding: ScriptEncoding;
}

/** The refusal of a file that holds bytes no text script holds. */
export const notTextScriptMessage = 'This file is not a text script: it holds NUL bytes, as only binary files do.';

// What Windows-1252 puts at 0x80-0x9F (the rest of its bytes are Latin-1);
// the five bytes it leaves undefined stay the control characters they are in Latin-1.
const windows1252High =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

/** Windows-1252 decoded by its table, which not every engine's decoder follows. */
function decodeWindows1252(bytes: Uint8Array): string {
  const units = new Array<string>(bytes.length);
  for (let i = 0; i < bytes.length; i++) {
    const byte = bytes[i];
    units[i] = byte >= 0x80 && byte <= 0x9f ? windows1252High[byte - 0x80] : String.fromCharCode(byte);
  }
  return units.join('');
}

/** The refusal's check; answers the text's reading when it holds no NUL. */
function refuseNul(decoded: DecodedScript, refuse: (message: string) => Error): DecodedScript {
  if (decoded.text.includes('\u0000')) throw refuse(notTextScriptMessage);
  return decoded;
}

/** The reading of a text the shell already decoded as UTF-8. */
export function decodedUtf8Text(text: string, refuse: (message: string) => Error): DecodedScript {
  const byteOrderMark = text.startsWith('\uFEFF');
  return refuseNul({ text: byteOrderMark ? text.slice(1) : text, byteOrderMark, encoding: 'utf-8' }, refuse);
}

/** The reading of a file's bytes; `refuse` makes the error for a file that is no text script. */
export function decodeScriptBytes(bytes: ArrayBuffer | Uint8Array, refuse: (message: string) => Error): DecodedScript {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const decode = (encoding: 'utf-8' | 'utf-16le' | 'utf-16be', from: number, fatal = false) =>
    new TextDecoder(encoding, { fatal, ignoreBOM: true }).decode(view.subarray(from));
  if (view[0] === 0xff && view[1] === 0xfe) return refuseNul({ text: decode('utf-16le', 2), byteOrderMark: true, encoding: 'utf-16le' }, refuse);
  if (view[0] === 0xfe && view[1] === 0xff) return refuseNul({ text: decode('utf-16be', 2), byteOrderMark: true, encoding: 'utf-16be' }, refuse);
  const withMark = view[0] === 0xef && view[1] === 0xbb && view[2] === 0xbf;
  try {
    return refuseNul({ text: decode('utf-8', withMark ? 3 : 0, true), byteOrderMark: withMark, encoding: 'utf-8' }, refuse);
  } catch (failure) {
    if (!(failure instanceof TypeError)) throw failure;
  }
  return refuseNul({ text: decodeWindows1252(view), byteOrderMark: false, encoding: 'windows-1252' }, refuse);
}
