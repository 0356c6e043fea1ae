import { zlibSync } from 'fflate';
import { faceStyleOf, type PdfFaceStyle } from './pdfFaceStyle';
import type { FontFile } from './pdfFontFile';
import { subsetFont, type FontSubset } from './pdfFontSubset';
import type { PdfLayout } from './pdfLayoutGeometry';
import { faceFilesFor, type FaceFileLoader } from './pdfPackedFaces';
import { missingGlyphSubstitute, printedCharacter } from './pdfWriteEncoding';
import type { PdfFontSet, PdfObject } from './pdfWriteStandard';

/**
 * The packed faces as the fonts of a PDF: per face the text uses, one
 * embedded TrueType font of just the glyphs the text prints (Type0 with
 * Identity-H, two bytes a glyph), with a ToUnicode map so that the text reads
 * back as written, and every glyph the grid's width. A character no packed
 * file has is printed as the substitute; `unprintable` lists them.
 */

/** The embedded fonts of a layout and the characters they could not give a glyph. */
export interface EmbeddedFaces {
  readonly fonts: PdfFontSet;
  /** Characters of the printed text that no packed face has, in order of first use. */
  readonly unprintable: readonly string[];
}

const postScriptNames: Readonly<Record<PdfFaceStyle, string>> = {
  regular: 'CourierPrime',
  bold: 'CourierPrime-Bold',
  oblique: 'CourierPrime-Italic',
  boldOblique: 'CourierPrime-BoldItalic',
};

/** The printed characters of each face the layout uses, in order of first use; the space and the substitute always among them. */
function charactersByFace(layout: PdfLayout): Map<PdfFaceStyle, Set<string>> {
  const byFace = new Map<PdfFaceStyle, Set<string>>();
  for (const page of layout.pages) {
    for (const run of page.runs) {
      if (run.text === '') continue;
      const style = faceStyleOf(run);
      let characters = byFace.get(style);
      if (!characters) byFace.set(style, (characters = new Set([' ', missingGlyphSubstitute])));
      for (const ch of run.text) characters.add(printedCharacter(ch));
    }
  }
  return byFace;
}

const hex4 = (n: number) => n.toString(16).toUpperCase().padStart(4, '0');

/** UTF-16 code units of a character as hex, for the ToUnicode map. */
function utf16Hex(ch: string): string {
  let out = '';
  for (let i = 0; i < ch.length; i++) out += hex4(ch.charCodeAt(i));
  return out;
}

function toUnicodeMap(glyphs: ReadonlyMap<string, number>): string {
  const entries = [...glyphs].map(([ch, glyph]) => `<${hex4(glyph)}> <${utf16Hex(ch)}>`);
  const blocks: string[] = [];
  for (let i = 0; i < entries.length; i += 100) {
    const block = entries.slice(i, i + 100);
    blocks.push(`${block.length} beginbfchar\n${block.join('\n')}\nendbfchar`);
  }
  return [
    '/CIDInit /ProcSet findresource begin',
    '12 dict begin',
    'begincmap',
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
    '/CMapName /Adobe-Identity-UCS def',
    '/CMapType 2 def',
    '1 begincodespacerange',
    '<0000> <FFFF>',
    'endcodespacerange',
    ...blocks,
    'endcmap',
    'CMapName currentdict /CMap defineresource pop',
    'end',
    'end',
  ].join('\n');
}

/** Six capitals naming this subset, the same for the same glyphs. */
function subsetTag(style: PdfFaceStyle, glyphs: ReadonlyMap<string, number>): string {
  let hash = 2166136261;
  for (const ch of `${style}${[...glyphs.keys()].join('')}`) hash = Math.imul(hash ^ ch.codePointAt(0)!, 16777619) >>> 0;
  let tag = '';
  for (let i = 0; i < 6; i++, hash = Math.floor(hash / 26)) tag += String.fromCharCode(65 + (hash % 26));
  return tag;
}

/** The descriptor's metrics, in thousandths of the em, from the first file's tables. */
function metrics(base: FontFile) {
  const scale = 1000 / base.unitsPerEm;
  const table = (name: string) => {
    const bytes = base.tables.get(name);
    return bytes ? new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength) : undefined;
  };
  const head = table('head')!;
  const hhea = table('hhea');
  const os2 = table('OS/2');
  const post = table('post');
  const em = (value: number) => Math.round(value * scale);
  const ascent = hhea ? em(hhea.getInt16(4)) : 800;
  return {
    bbox: [36, 38, 40, 42].map((at) => em(head.getInt16(at))),
    ascent,
    descent: hhea ? em(hhea.getInt16(6)) : -200,
    capHeight: os2 && os2.getUint16(0) >= 2 && os2.byteLength >= 90 ? em(os2.getInt16(88)) : ascent,
    italicAngle: post ? post.getInt32(4) / 65536 : 0,
  };
}

function fontObjects(style: PdfFaceStyle, base: FontFile, subset: FontSubset, firstId: number): PdfObject[] {
  const name = `${subsetTag(style, subset.glyphs)}+${postScriptNames[style]}`;
  const { bbox, ascent, descent, capHeight, italicAngle } = metrics(base);
  const italic = style === 'oblique' || style === 'boldOblique';
  const bold = style === 'bold' || style === 'boldOblique';
  // Fixed pitch, symbolic (the glyphs are found by number), italic where slanted.
  const flags = 1 | 4 | (italic ? 64 : 0);
  const [cidFont, descriptor, file, toUnicode] = [1, 2, 3, 4].map((n) => firstId + n);
  return [
    `<< /Type /Font /Subtype /Type0 /BaseFont /${name} /Encoding /Identity-H /DescendantFonts [${cidFont} 0 R] /ToUnicode ${toUnicode} 0 R >>`,
    `<< /Type /Font /Subtype /CIDFontType2 /BaseFont /${name} /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> ` +
      `/FontDescriptor ${descriptor} 0 R /DW 600 /CIDToGIDMap /Identity >>`,
    `<< /Type /FontDescriptor /FontName /${name} /Flags ${flags} /FontBBox [${bbox.join(' ')}] /ItalicAngle ${italicAngle} ` +
      `/Ascent ${ascent} /Descent ${descent} /CapHeight ${capHeight} /StemV ${bold ? 120 : 80} /FontFile2 ${file} 0 R >>`,
    { dictionary: `<< /Length1 ${subset.bytes.length} /Filter /FlateDecode >>`, stream: zlibSync(subset.bytes, { level: 6 }) },
    { dictionary: '<< /Filter /FlateDecode >>', stream: zlibSync(new TextEncoder().encode(toUnicodeMap(subset.glyphs)), { level: 6 }) },
  ];
}

/** The embedded fonts for a layout, each face's files read through `load` (fetched from the packed front end by default). */
export async function embeddedFaces(layout: PdfLayout, load?: FaceFileLoader): Promise<EmbeddedFaces> {
  const faces = new Map<PdfFaceStyle, { base: FontFile; subset: FontSubset }>();
  const unprintable = new Set<string>();
  for (const [style, characters] of charactersByFace(layout)) {
    const files = await faceFilesFor(style, characters, load);
    const subset = subsetFont(files, characters);
    for (const ch of characters) if (!subset.glyphs.has(ch)) unprintable.add(ch);
    faces.set(style, { base: files[0], subset });
  }
  const fonts: PdfFontSet = {
    shown(text, style) {
      const { glyphs } = faces.get(style)!.subset;
      const substitute = glyphs.get(missingGlyphSubstitute) ?? 0;
      let out = '<';
      for (const ch of text) out += hex4(glyphs.get(printedCharacter(ch)) ?? substitute);
      return `${out}>`;
    },
    objects(used, firstId) {
      const ids = new Map<PdfFaceStyle, number>();
      const objects: PdfObject[] = [];
      for (const style of used) {
        const face = faces.get(style)!;
        ids.set(style, firstId + objects.length);
        objects.push(...fontObjects(style, face.base, face.subset, firstId + objects.length));
      }
      return { fonts: ids, objects };
    },
  };
  return { fonts, unprintable: [...unprintable] };
}
