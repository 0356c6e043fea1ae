import { describe, expect, it } from 'vitest';
import { readFontFile, FontFileError, type FontFile } from './pdfFontFile';
import { subsetFont } from './pdfFontSubset';
import { nodeFaceLoader } from './pdfWrite.testing';

const load = nodeFaceLoader();
const open = async (name: string) => readFontFile(await load({ name: `@fontsource/${name}.woff`, url: '' }));
const chain = async () =>
  Promise.all([
    open('courier-prime/files/courier-prime-latin-400-normal'),
    open('courier-prime/files/courier-prime-latin-ext-400-normal'),
    open('cousine/files/cousine-cyrillic-400-normal'),
  ]);

/** Bytes without their trailing zeros: the padding that aligns a glyph differs between files. */
function unpadded(bytes: Uint8Array): number[] {
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end--;
  return Array.from(bytes.subarray(0, end));
}

/** The glyph's outline with each component's number replaced by that component's own outline, all the way down. */
function outlineTree(font: FontFile, glyph: number): unknown {
  const data = font.glyphData(glyph);
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  if (data.length < 10 || view.getInt16(0) >= 0) return unpadded(data);
  const parts: unknown[] = [];
  let at = 10;
  for (;;) {
    const flags = view.getUint16(at);
    const size = 4 + (flags & 1 ? 4 : 2) + (flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
    parts.push({ flags, rest: Array.from(data.subarray(at + 4, at + size)), component: outlineTree(font, view.getUint16(at + 2)) });
    at += size;
    if (!(flags & 0x20)) break;
  }
  return { header: Array.from(data.subarray(0, 10)), parts, instructions: unpadded(data.subarray(at)) };
}

describe('subsetFont', () => {
  it('copies each character’s outline from the first file that has it, composite glyphs with their components', async () => {
    const files = await chain();
    // A plain letter, composites of two files (ż, ó, й), a letter only the last file has, and one in none.
    const characters = ['A', 'ż', 'ó', 'й', 'Ж', '漢'];
    const subset = subsetFont(files, characters);
    const font = readFontFile(subset.bytes);
    expect([...subset.glyphs.keys()]).toEqual(['A', 'ż', 'ó', 'й', 'Ж']);
    for (const [ch, glyph] of subset.glyphs) {
      const source = files.find((file) => file.glyphOf(ch.codePointAt(0)!) !== 0)!;
      expect(font.glyphOf(ch.codePointAt(0)!), ch).toBe(glyph);
      expect(outlineTree(font, glyph), ch).toEqual(outlineTree(source, source.glyphOf(ch.codePointAt(0)!)));
    }
    expect(outlineTree(font, 0)).toEqual(outlineTree(files[0], 0));
  });

  it('gives every character a glyph of its own and every glyph the grid’s advance', async () => {
    const files = await chain();
    // The no-break space and the space share one outline in the source.
    const subset = subsetFont(files, [' ', '\u00a0', 'W', 'i']);
    expect(new Set(subset.glyphs.values()).size).toBe(4);
    const font = readFontFile(subset.bytes);
    const hmtx = font.tables.get('hmtx')!;
    const view = new DataView(hmtx.buffer, hmtx.byteOffset, hmtx.byteLength);
    const advances = Array.from({ length: hmtx.length / 4 }, (_, i) => view.getUint16(4 * i));
    expect(new Set(advances)).toEqual(new Set([Math.round(0.6 * font.unitsPerEm)]));
  });

  it('refuses files that are not TrueType, and chains of different design sizes', async () => {
    expect(() => readFontFile(new TextEncoder().encode('OTTO and more bytes'))).toThrow(FontFileError);
    expect(() => readFontFile(new Uint8Array(8))).toThrow(FontFileError);
    const [latin] = await chain();
    const other: FontFile = { ...latin, unitsPerEm: 1000 };
    expect(() => subsetFont([latin, other], ['A'])).toThrow(/one design size/);
  });
});
