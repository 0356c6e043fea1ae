import type { FontFile } from './pdfFontFile';

/**
 * One TrueType font made of the glyphs a document prints, taken from a chain
 * of font files of one design size (the first that has a character gives its
 * glyph). Every character gets a glyph of its own, numbered from 1 in the
 * order the characters are asked for, so that a PDF can show it by that number
 * and map the number back to the character. Composite glyphs bring their
 * components along. All glyphs advance the same width: the grid's.
 */

/** The font and how the document shows each character in it. */
export interface FontSubset {
  /** The TrueType font file. */
  readonly bytes: Uint8Array;
  /** The glyph of each character asked for that a file of the chain has. */
  readonly glyphs: ReadonlyMap<string, number>;
}

const componentFlags = { wordArgs: 0x1, scale: 0x8, more: 0x20, xyScale: 0x40, twoByTwo: 0x80 } as const;

/** The components of a composite glyph: where each one's glyph number sits in the data, and that number. */
function components(data: Uint8Array): { at: number; glyph: number }[] {
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  if (data.length < 10 || view.getInt16(0) >= 0) return [];
  const found: { at: number; glyph: number }[] = [];
  let at = 10;
  for (;;) {
    if (at + 4 > data.length) return found;
    const flags = view.getUint16(at);
    found.push({ at: at + 2, glyph: view.getUint16(at + 2) });
    at += 4 + (flags & componentFlags.wordArgs ? 4 : 2);
    if (flags & componentFlags.scale) at += 2;
    else if (flags & componentFlags.xyScale) at += 4;
    else if (flags & componentFlags.twoByTwo) at += 8;
    if (!(flags & componentFlags.more)) return found;
  }
}

class GlyphCopier {
  readonly outlines: Uint8Array[] = [];
  private readonly copied = new Map<string, number>();

  constructor(private readonly files: readonly FontFile[]) {}

  /** The new number of glyph `glyph` of file `file`, copying it (and its components) on first use. */
  copy(file: number, glyph: number, fresh = false): number {
    const key = `${file}:${glyph}`;
    const known = this.copied.get(key);
    if (known !== undefined && !fresh) return known;
    const index = this.outlines.length;
    if (!fresh) this.copied.set(key, index);
    const source = this.files[file].glyphData(glyph);
    const outline = source.slice();
    this.outlines.push(outline);
    const view = new DataView(outline.buffer);
    for (const part of components(source)) view.setUint16(part.at, this.copy(file, part.glyph));
    return index;
  }
}

const pad4 = (n: number) => (n + 3) & ~3;

/** A character map (Windows, full Unicode, format 12) of each character to its glyph. */
function characterMap(glyphs: ReadonlyMap<string, number>): Uint8Array {
  const groups = [...glyphs].map(([ch, glyph]) => [ch.codePointAt(0)!, glyph]).sort((a, b) => a[0] - b[0]);
  const out = new DataView(new ArrayBuffer(12 + 16 + 12 * groups.length));
  out.setUint16(2, 1);
  out.setUint16(4, 3);
  out.setUint16(6, 10);
  out.setUint32(8, 12);
  out.setUint16(12, 12);
  out.setUint32(16, 16 + 12 * groups.length);
  out.setUint32(24, groups.length);
  groups.forEach(([codePoint, glyph], i) => {
    out.setUint32(28 + 12 * i, codePoint);
    out.setUint32(32 + 12 * i, codePoint);
    out.setUint32(36 + 12 * i, glyph);
  });
  return new Uint8Array(out.buffer);
}

function checksum(bytes: Uint8Array): number {
  const padded = new Uint8Array(pad4(bytes.length));
  padded.set(bytes);
  const view = new DataView(padded.buffer);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + view.getUint32(i)) >>> 0;
  return sum;
}

/** An sfnt file of tables, in tag order, with their checksums and the head table's adjustment. */
function sfnt(tables: Map<string, Uint8Array>): Uint8Array {
  const tags = [...tables.keys()].sort();
  const count = tags.length;
  let size = 12 + 16 * count;
  for (const t of tags) size += pad4(tables.get(t)!.length);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  const power = 2 ** Math.floor(Math.log2(count));
  view.setUint32(0, 0x00010000);
  view.setUint16(4, count);
  view.setUint16(6, power * 16);
  view.setUint16(8, Math.log2(power));
  view.setUint16(10, count * 16 - power * 16);
  let offset = 12 + 16 * count;
  let headAt = -1;
  tags.forEach((t, i) => {
    const table = tables.get(t)!;
    const record = 12 + 16 * i;
    for (let c = 0; c < 4; c++) out[record + c] = t.charCodeAt(c);
    view.setUint32(record + 4, checksum(table));
    view.setUint32(record + 8, offset);
    view.setUint32(record + 12, table.length);
    out.set(table, offset);
    if (t === 'head') headAt = offset;
    offset += pad4(table.length);
  });
  if (headAt >= 0) view.setUint32(headAt + 8, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}

/**
 * The font of `characters` (one string each, a code point) from `files`, the
 * first file's tables (metrics, names) standing for the whole. Characters no
 * file has get no glyph. Every file must share the first one's units per em.
 */
export function subsetFont(files: readonly FontFile[], characters: Iterable<string>): FontSubset {
  const [base] = files;
  if (!base || files.some((file) => file.unitsPerEm !== base.unitsPerEm)) {
    throw new Error(`A font chain needs files of one design size, got ${files.map((f) => f.unitsPerEm).join(', ')}`);
  }
  const copier = new GlyphCopier(files);
  copier.copy(0, 0);
  const glyphs = new Map<string, number>();
  for (const ch of characters) {
    if (glyphs.has(ch)) continue;
    const codePoint = ch.codePointAt(0)!;
    const file = files.findIndex((f) => f.glyphOf(codePoint) !== 0);
    // Each character its own glyph: two characters drawn alike still read back as themselves.
    if (file >= 0) glyphs.set(ch, copier.copy(file, files[file].glyphOf(codePoint), true));
  }

  const outlines = copier.outlines;
  const count = outlines.length;
  const glyf = new Uint8Array(outlines.reduce((n, o) => n + pad4(o.length), 0));
  const loca = new DataView(new ArrayBuffer(4 * (count + 1)));
  const advance = Math.round(0.6 * base.unitsPerEm);
  const hmtx = new DataView(new ArrayBuffer(4 * count));
  let at = 0;
  outlines.forEach((outline, i) => {
    loca.setUint32(4 * i, at);
    glyf.set(outline, at);
    at += pad4(outline.length);
    hmtx.setUint16(4 * i, advance);
    hmtx.setInt16(4 * i + 2, outline.length >= 10 ? new DataView(outline.buffer).getInt16(2) : 0);
  });
  loca.setUint32(4 * count, at);

  const copyOf = (name: string) => base.tables.get(name)!.slice();
  const head = copyOf('head');
  new DataView(head.buffer).setInt16(50, 1);
  new DataView(head.buffer).setUint32(8, 0);
  const maxp = copyOf('maxp');
  const maxpView = new DataView(maxp.buffer);
  maxpView.setUint16(4, count);
  // The limits (points, contours, depth, …) must hold for glyphs from every file.
  for (const file of files.slice(1)) {
    const other = file.tables.get('maxp')!;
    const otherView = new DataView(other.buffer, other.byteOffset, other.byteLength);
    for (let field = 6; field + 2 <= Math.min(maxp.length, other.length); field += 2) {
      maxpView.setUint16(field, Math.max(maxpView.getUint16(field), otherView.getUint16(field)));
    }
  }
  const tables = new Map<string, Uint8Array>([
    ['head', head],
    ['maxp', maxp],
    ['glyf', glyf],
    ['loca', new Uint8Array(loca.buffer)],
    ['hmtx', new Uint8Array(hmtx.buffer)],
    ['cmap', characterMap(glyphs)],
  ]);
  const hhea = base.tables.get('hhea');
  if (hhea) {
    const copy = hhea.slice();
    const view = new DataView(copy.buffer);
    view.setUint16(10, advance);
    view.setUint16(34, count);
    tables.set('hhea', copy);
  }
  const post = base.tables.get('post');
  if (post && post.length >= 32) {
    // Version 3: no glyph names, which the copied glyphs would no longer match.
    const copy = post.slice(0, 32);
    new DataView(copy.buffer).setUint32(0, 0x00030000);
    tables.set('post', copy);
  }
  for (const name of ['OS/2', 'name']) if (base.tables.has(name)) tables.set(name, copyOf(name));
  return { bytes: sfnt(tables), glyphs };
}
