import { unzlibSync } from 'fflate';

/**
 * Reading a TrueType font (as packed: a WOFF file of zlib-compressed tables)
 * far enough to copy its glyphs into a PDF: the tables, the character map,
 * and each glyph's outline bytes. Fonts with CFF outlines are refused.
 */

/** A parsed TrueType font: its tables and the questions the PDF writer asks of them. */
export interface FontFile {
  readonly unitsPerEm: number;
  readonly tables: ReadonlyMap<string, Uint8Array>;
  /** The glyph of a code point; 0 (the missing glyph) when the font has none. */
  glyphOf(codePoint: number): number;
  /** A glyph's outline as stored in the glyf table (empty for a blank glyph). */
  glyphData(glyph: number): Uint8Array;
}

/** A font file that cannot be read: damaged, or not TrueType outlines. */
export class FontFileError extends Error {
  override readonly name = 'FontFileError';
}

const tag = (bytes: Uint8Array, at: number) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function woffTables(bytes: Uint8Array): Map<string, Uint8Array> {
  const data = view(bytes);
  const count = data.getUint16(12);
  const tables = new Map<string, Uint8Array>();
  for (let i = 0; i < count; i++) {
    const at = 44 + 20 * i;
    const offset = data.getUint32(at + 4);
    const compressed = data.getUint32(at + 8);
    const length = data.getUint32(at + 12);
    const stored = bytes.subarray(offset, offset + compressed);
    if (stored.length !== compressed) throw new FontFileError('A font table runs past the end of its file');
    const table = compressed < length ? unzlibSync(stored) : stored;
    if (table.length !== length) throw new FontFileError('A font table has the wrong length');
    tables.set(tag(bytes, at), table);
  }
  return tables;
}

function sfntTables(bytes: Uint8Array): Map<string, Uint8Array> {
  const data = view(bytes);
  const count = data.getUint16(4);
  const tables = new Map<string, Uint8Array>();
  for (let i = 0; i < count; i++) {
    const at = 12 + 16 * i;
    const offset = data.getUint32(at + 8);
    const length = data.getUint32(at + 12);
    if (offset + length > bytes.length) throw new FontFileError('A font table runs past the end of its file');
    tables.set(tag(bytes, at), bytes.subarray(offset, offset + length));
  }
  return tables;
}

/** Code point → glyph from the best Unicode subtable (format 12, else format 4). */
function characterMap(cmap: Uint8Array): (codePoint: number) => number {
  const data = view(cmap);
  const count = data.getUint16(2);
  let best: { offset: number; format: number } | undefined;
  for (let i = 0; i < count; i++) {
    const platform = data.getUint16(4 + 8 * i);
    const encoding = data.getUint16(6 + 8 * i);
    const offset = data.getUint32(8 + 8 * i);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (!unicode || offset + 2 > cmap.length) continue;
    const format = data.getUint16(offset);
    if (format === 12 || (format === 4 && best?.format !== 12)) best = { offset, format };
  }
  const glyphs = new Map<number, number>();
  if (best?.format === 12) {
    const groups = data.getUint32(best.offset + 12);
    for (let g = 0; g < groups; g++) {
      const at = best.offset + 16 + 12 * g;
      const [start, end, first] = [data.getUint32(at), data.getUint32(at + 4), data.getUint32(at + 8)];
      for (let c = start; c <= end; c++) glyphs.set(c, first + c - start);
    }
  } else if (best?.format === 4) {
    const at = best.offset;
    const segments = data.getUint16(at + 6) / 2;
    const ends = at + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const ranges = deltas + 2 * segments;
    for (let s = 0; s < segments; s++) {
      const [start, end] = [data.getUint16(starts + 2 * s), data.getUint16(ends + 2 * s)];
      const delta = data.getInt16(deltas + 2 * s);
      const range = data.getUint16(ranges + 2 * s);
      for (let c = start; c <= end && c !== 0xffff; c++) {
        let glyph: number;
        if (range === 0) glyph = (c + delta) & 0xffff;
        else {
          const stored = data.getUint16(ranges + 2 * s + range + 2 * (c - start));
          glyph = stored === 0 ? 0 : (stored + delta) & 0xffff;
        }
        if (glyph !== 0) glyphs.set(c, glyph);
      }
    }
  }
  return (codePoint) => glyphs.get(codePoint) ?? 0;
}

/** Reads a font file, WOFF or bare TrueType; throws `FontFileError` on anything else. */
export function readFontFile(bytes: Uint8Array): FontFile {
  if (bytes.length < 12) throw new FontFileError('The font file is too short');
  let tables: Map<string, Uint8Array>;
  try {
    const signature = tag(bytes, 0);
    if (signature === 'wOFF') {
      if (tag(bytes, 4) !== '\0\u0001\0\0') throw new FontFileError('The font has no TrueType outlines');
      tables = woffTables(bytes);
    } else if (signature === '\0\u0001\0\0' || signature === 'true') tables = sfntTables(bytes);
    else throw new FontFileError('The font file is not TrueType');
  } catch (failure) {
    if (failure instanceof FontFileError) throw failure;
    throw new FontFileError('The font file is damaged');
  }
  for (const required of ['head', 'maxp', 'loca', 'glyf', 'cmap']) {
    if (!tables.has(required)) throw new FontFileError(`The font has no ${required} table`);
  }
  const head = view(tables.get('head')!);
  const unitsPerEm = head.getUint16(18);
  const longOffsets = head.getInt16(50) === 1;
  const glyphCount = view(tables.get('maxp')!).getUint16(4);
  const loca = view(tables.get('loca')!);
  const glyf = tables.get('glyf')!;
  const offsetOf = (glyph: number) => (longOffsets ? loca.getUint32(4 * glyph) : 2 * loca.getUint16(2 * glyph));
  if (loca.byteLength < (longOffsets ? 4 : 2) * (glyphCount + 1)) throw new FontFileError('The font has a short loca table');
  const glyphOf = characterMap(tables.get('cmap')!);
  return {
    unitsPerEm,
    tables,
    glyphOf: (codePoint) => {
      const glyph = glyphOf(codePoint);
      return glyph < glyphCount ? glyph : 0;
    },
    glyphData: (glyph) => {
      if (glyph < 0 || glyph >= glyphCount) return new Uint8Array(0);
      const start = offsetOf(glyph);
      const end = offsetOf(glyph + 1);
      return end > start && end <= glyf.length ? glyf.subarray(start, end) : new Uint8Array(0);
    },
  };
}
