/**
 * Test support: reads a written PDF back with the PDF reading library and
 * answers, per page, its size and the text runs as the library sees them
 * (text, left end, baseline from the top, font name, fill colour).
 */

import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { PdfLayout } from './pdfLayoutGeometry';
import type { FaceFileLoader, PackedFaceFile } from './pdfPackedFaces';
import { unprintableCharacters } from './pdfWrite';
import { fitsStandardFonts, missingGlyphSubstitute, printedCharacter, standardFontText } from './pdfWriteEncoding';

export interface ReadBackRun {
  readonly text: string;
  readonly x: number;
  readonly baselineY: number;
  readonly fontSize: number;
  readonly font: string;
  readonly color: readonly number[];
}

export interface ReadBackPage {
  readonly width: number;
  readonly height: number;
  readonly runs: ReadBackRun[];
}

export async function readPdfRuns(bytes: Uint8Array): Promise<ReadBackPage[]> {
  const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
  const task = pdfjs.getDocument({
    data: new Uint8Array(bytes),
    isEvalSupported: false,
    disableFontFace: true,
    useSystemFonts: false,
    verbosity: 0,
    standardFontDataUrl: fileURLToPath(new URL('../../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url)),
  });
  const doc = await task.promise;
  try {
    const pages: ReadBackPage[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const { width, height } = page.getViewport({ scale: 1 });
      const ops = await page.getOperatorList();
      // The fill colour in force at each shown text, in drawing order.
      const colors: number[][] = [];
      let color: number[] = [0, 0, 0];
      ops.fnArray.forEach((fn, i) => {
        if (fn === pdfjs.OPS.setFillRGBColor) color = Array.from(ops.argsArray[i] as ArrayLike<number>);
        if (fn === pdfjs.OPS.showText) colors.push(color);
      });
      const content = await page.getTextContent({ disableNormalization: true });
      // The library may cut one shown text into several items; pieces that
      // continue each other on one baseline in one font are joined again.
      const runs: ReadBackRun[] = [];
      let end = Number.NaN;
      for (const item of content.items) {
        if (!('str' in item) || item.str === '') continue;
        // A space the library puts in to mark a gap between two texts is no
        // written character: its width is the gap's, not a Courier advance.
        const advance = item.str.length * 0.6 * item.transform[0];
        if (item.str.trim() === '' && Math.abs(item.width - advance) > 0.5) continue;
        const font = page.commonObjs.has(item.fontName) ? (page.commonObjs.get(item.fontName) as { name: string }).name : '';
        const x = item.transform[4];
        const baselineY = round(height - item.transform[5]);
        const last = runs[runs.length - 1];
        if (last && last.baselineY === baselineY && last.font === font && Math.abs(x - end) < 0.5) {
          runs[runs.length - 1] = { ...last, text: last.text + item.str };
        } else {
          runs.push({ text: item.str, x: round(x), baselineY, fontSize: item.transform[0], font, color: colors[runs.length] ?? [] });
        }
        end = x + item.width;
      }
      pages.push({ width, height, runs });
      page.cleanup();
    }
    return pages;
  } finally {
    await task.destroy();
  }
}

const round = (value: number): number => Math.round(value * 100) / 100;

/** Reads packed face files from the installed packages (the page fetches them), noting each file read. */
export function nodeFaceLoader(read: string[] = []): FaceFileLoader {
  return async (file: PackedFaceFile) => {
    read.push(file.name);
    return new Uint8Array(await readFile(fileURLToPath(new URL(`../../../node_modules/${file.name}`, import.meta.url))));
  };
}

/**
 * How the PDF of `layout` prints a text: as the standard fonts show it when
 * they show all of the layout, else every character as itself (whitespace as
 * a space) unless no packed face has it; and whether the faces are embedded.
 */
export async function printedForm(layout: PdfLayout, load: FaceFileLoader): Promise<{ embedded: boolean; shown: (text: string) => string }> {
  if (layout.pages.every((page) => page.runs.every((run) => fitsStandardFonts(run.text)))) return { embedded: false, shown: standardFontText };
  const unprintable = new Set(await unprintableCharacters(layout, load));
  const shown = (text: string) => Array.from(text, (ch) => (unprintable.has(ch) ? missingGlyphSubstitute : printedCharacter(ch))).join('');
  return { embedded: true, shown };
}

/** A font's name without the tag that names its subset. */
export const withoutSubsetTag = (font: string): string => font.replace(/^[A-Z]{6}\+/, '');
