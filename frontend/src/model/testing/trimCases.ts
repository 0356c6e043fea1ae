import { trimByTable, trimWhitespace, trimWhitespaceEnd, trimWhitespaceStart } from '../whitespace';

/**
 * Every UTF-16 unit at whose ends the model's trims (which may be the
 * engine's own) answer otherwise than the whitespace table does, as "U+XXXX",
 * with runs of it and a surrogate half among them; empty when they agree, as
 * they must in every engine the model runs on.
 */
export function trimMismatches(): string[] {
  const mismatches: string[] = [];
  for (let unit = 0; unit < 0x10000; unit++) {
    const ch = String.fromCharCode(unit);
    const text = `${ch}${ch}x\ud800${ch}${ch}`;
    if (
      trimWhitespace(text) !== trimByTable(text, true, true) ||
      trimWhitespaceStart(text) !== trimByTable(text, true, false) ||
      trimWhitespaceEnd(text) !== trimByTable(text, false, true)
    ) {
      mismatches.push(`U+${unit.toString(16).toUpperCase().padStart(4, '0')}`);
    }
  }
  return mismatches;
}
