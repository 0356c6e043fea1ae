import { zlibSync } from 'fflate';
import { faceStyleOf, pdfFaceStyles, standardFontNames, type PdfFaceStyle } from './pdfFaceStyle';
import type { PdfLayout } from './pdfLayoutGeometry';
import { standardFontText } from './pdfWriteEncoding';

/**
 * The PDF writer: a page tree, the fonts of the faces the runs use, and one
 * compressed content stream a page, written directly. It does in one pass
 * what a general PDF library spends most of an export on (every text call
 * parsed and re-measured). The fonts are the standard Courier faces unless
 * the caller hands in others (the packed faces, embedded).
 */

/** One object of the document: a dictionary, or a dictionary with a stream (its /Length is added). */
export type PdfObject = string | { readonly dictionary: string; readonly stream: Uint8Array };

/** The fonts a document shows its runs in. */
export interface PdfFontSet {
  /** The operand of Tj that shows `text` in the font of `style`: a string literal or a hex string. */
  shown(text: string, style: PdfFaceStyle): string;
  /** The objects of the fonts of the faces `used`, numbered from `firstId`, and each face's font object. */
  objects(used: readonly PdfFaceStyle[], firstId: number): { fonts: ReadonlyMap<PdfFaceStyle, number>; objects: PdfObject[] };
}

/** The WinAnsi codes of the characters above Latin-1 that the standard fonts show. */
const winAnsiAbove: ReadonlyMap<string, number> = new Map([
  ['\u20ac', 0x80], ['\u201a', 0x82], ['\u0192', 0x83], ['\u201e', 0x84], ['\u2026', 0x85], ['\u2020', 0x86],
  ['\u2021', 0x87], ['\u02c6', 0x88], ['\u2030', 0x89], ['\u0160', 0x8a], ['\u2039', 0x8b], ['\u0152', 0x8c],
  ['\u017d', 0x8e], ['\u2018', 0x91], ['\u2019', 0x92], ['\u201c', 0x93], ['\u201d', 0x94], ['\u2022', 0x95],
  ['\u2013', 0x96], ['\u2014', 0x97], ['\u02dc', 0x98], ['\u2122', 0x99], ['\u0161', 0x9a], ['\u203a', 0x9b],
  ['\u0153', 0x9c], ['\u017e', 0x9e], ['\u0178', 0x9f],
]);

/** A text as a PDF string literal in WinAnsi codes, everything outside printable ASCII written as an octal escape. */
export function pdfStringLiteral(text: string): string {
  let out = '(';
  for (const ch of standardFontText(text)) {
    const code = ch.charCodeAt(0);
    if (ch === '(' || ch === ')' || ch === '\\') out += `\\${ch}`;
    else if (code >= 0x20 && code <= 0x7e) out += ch;
    else out += `\\${(winAnsiAbove.get(ch) ?? (code <= 0xff ? code : 0x3f)).toString(8).padStart(3, '0')}`;
  }
  return `${out})`;
}

/** The standard Courier faces, in WinAnsi, embedded nowhere. */
export const standardFontSet: PdfFontSet = {
  shown: (text) => pdfStringLiteral(text),
  objects: (used, firstId) => ({
    fonts: new Map(used.map((style, i) => [style, firstId + i])),
    objects: used.map((style) => `<< /Type /Font /Subtype /Type1 /BaseFont /${standardFontNames[style]} /Encoding /WinAnsiEncoding >>`),
  }),
};

const number = (value: number) => (Math.round(value * 1000) / 1000).toString();
const grey = `${number(120 / 255)} g`;
const resourceName = (style: PdfFaceStyle) => `F${pdfFaceStyles.indexOf(style) + 1}`;

/** An underline below a run: a filled bar under its advance, in the run's colour. */
function underlineBar(run: PdfLayout['pages'][number]['runs'][number], pageHeight: number): string {
  const width = run.text.length * run.fontSize * 0.6;
  const y = pageHeight - run.baselineY - run.fontSize * 0.1;
  return `${run.gray ? grey : '0 g'} ${number(run.x)} ${number(y - run.fontSize * 0.05)} ${number(width)} ${number(run.fontSize * 0.05)} re f`;
}

/** The content stream of one page: one text object, font and colour set where they change, then the underlines. */
function pageContent(runs: PdfLayout['pages'][number]['runs'], pageHeight: number, fonts: PdfFontSet): string {
  const parts: string[] = ['BT'];
  const underlines: string[] = [];
  let font = '';
  let colour = '';
  for (const run of runs) {
    if (run.text === '') continue;
    if (run.underline) underlines.push(underlineBar(run, pageHeight));
    const style = faceStyleOf(run);
    const nextFont = `/${resourceName(style)} ${number(run.fontSize)} Tf`;
    if (nextFont !== font) parts.push((font = nextFont));
    const nextColour = run.gray ? grey : '0 g';
    if (nextColour !== colour) parts.push((colour = nextColour));
    parts.push(`1 0 0 1 ${number(run.x)} ${number(pageHeight - run.baselineY)} Tm ${fonts.shown(run.text, style)} Tj`);
  }
  parts.push('ET', ...underlines);
  return parts.join('\n');
}

/** The faces the layout's printed runs use, in the document's order. */
export function facesUsed(layout: PdfLayout): PdfFaceStyle[] {
  const used = new Set<PdfFaceStyle>();
  for (const page of layout.pages) for (const run of page.runs) if (run.text !== '') used.add(faceStyleOf(run));
  return pdfFaceStyles.filter((style) => used.has(style));
}

/** The page content as a FlateDecode stream's bytes (the content is ASCII). */
const deflate = (text: string): Uint8Array => zlibSync(new TextEncoder().encode(text), { level: 6 });

/** PDF bytes of a layout in `fonts` (the standard Courier faces by default), naming `creator` as the program that made it. */
export function writeStandardPdf(layout: PdfLayout, creator: string, fonts: PdfFontSet = standardFontSet): Uint8Array {
  const encoder = new TextEncoder();
  const chunks: Uint8Array[] = [];
  const offsets: number[] = [];
  let length = 0;
  const put = (part: string | Uint8Array) => {
    const bytes = typeof part === 'string' ? encoder.encode(part) : part;
    chunks.push(bytes);
    length += bytes.length;
  };
  const object = (id: number, body: PdfObject) => {
    offsets[id] = length;
    if (typeof body === 'string') {
      put(`${id} 0 obj\n${body}\nendobj\n`);
      return;
    }
    put(`${id} 0 obj\n${body.dictionary.replace(/>>\s*$/, `/Length ${body.stream.length} >>`)}\nstream\n`);
    put(body.stream);
    put('\nendstream\nendobj\n');
  };

  const pageCount = layout.pages.length;
  // 1 catalogue, 2 page tree, 3 information; then a page and its content each; then the fonts.
  const pageId = (i: number) => 4 + 2 * i;
  const { fonts: fontIds, objects: fontObjects } = fonts.objects(facesUsed(layout), pageId(pageCount));
  const resources = `<< /Font << ${[...fontIds].map(([style, id]) => `/${resourceName(style)} ${id} 0 R`).join(' ')} >> >>`;

  put('%PDF-1.4\n%\u00e2\u00e3\u00cf\u00d3\n');
  object(1, '<< /Type /Catalog /Pages 2 0 R >>');
  object(2, `<< /Type /Pages /Count ${pageCount} /Kids [${layout.pages.map((_, i) => `${pageId(i)} 0 R`).join(' ')}] >>`);
  object(3, `<< /Creator ${pdfStringLiteral(creator)} /Producer ${pdfStringLiteral(creator)} >>`);
  layout.pages.forEach((page, i) => {
    object(
      pageId(i),
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${number(layout.pageWidth)} ${number(layout.pageHeight)}] ` +
        `/Resources ${resources} /Contents ${pageId(i) + 1} 0 R >>`,
    );
    object(pageId(i) + 1, { dictionary: '<< /Filter /FlateDecode >>', stream: deflate(pageContent(page.runs, layout.pageHeight, fonts)) });
  });
  fontObjects.forEach((body, i) => object(pageId(pageCount) + i, body));

  const size = pageId(pageCount) + fontObjects.length;
  const xref = length;
  const rows = ['xref', `0 ${size}`, '0000000000 65535 f '];
  for (let id = 1; id < size; id++) rows.push(`${offsets[id].toString().padStart(10, '0')} 00000 n `);
  put(`${rows.join('\n')}\ntrailer\n<< /Size ${size} /Root 1 0 R /Info 3 0 R >>\nstartxref\n${xref}\n%%EOF\n`);

  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
