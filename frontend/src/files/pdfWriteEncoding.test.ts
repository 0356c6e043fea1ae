import { describe, expect, it } from 'vitest';
import { standardFontText } from './pdfWriteEncoding';

describe('standardFontText', () => {
  it.each([
    ['plain ASCII stays', 'INT. HOUSE - DAY', 'INT. HOUSE - DAY'],
    ['Latin-1 and typographic marks stay', 'Café “quoted” — it’s … €5', 'Café “quoted” — it’s … €5'],
    ['a narrow no-break space becomes a plain space', '4:22\u202fPM', '4:22 PM'],
    ['tabs and line breaks become spaces', 'a\tb\nc', 'a b c'],
    ['a character outside the encoding becomes one substitute', 'Ж and 漢', '? and ?'],
    ['an emoji pair becomes one substitute', 'go 🎬 now', 'go ? now'],
    ['a lone surrogate and a control character are substituted', 'a\ud800b\u0007c', 'a?b?c'],
    ['C1 controls, which the encoding would show as other glyphs, are substituted', 'x\u0080y', 'x?y'],
  ])('%s', (_name, text, shown) => {
    expect(standardFontText(text)).toBe(shown);
  });
});
