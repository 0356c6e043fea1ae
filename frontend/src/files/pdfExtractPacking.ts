/**
 * An extract in the form it crosses from the reading worker to the page:
 * its numbers in typed arrays handed over whole and its run texts in one
 * string, instead of some ten thousand small run records that the crossing
 * would copy one by one.
 */
import type { PdfTextExtract } from './pdfExtract';
import type { PlacedRun } from './pdfOwnScript';

/** The placed runs of every page: per run x, y, size and width; its text between two ends of `texts`. */
interface PackedRuns {
  readonly runsPerPage: Uint32Array;
  readonly numbers: Float64Array;
  readonly hasWidth: Uint8Array;
  readonly texts: string;
  readonly textEnds: Uint32Array;
  readonly fonts: readonly string[];
  readonly fontOf: Uint32Array;
}

/** The extract as it crosses. */
export interface PackedExtract {
  readonly text: string;
  readonly numPages: number;
  readonly lineXPositions: Float64Array;
  readonly info: PdfTextExtract['info'];
  readonly skippedPages?: readonly number[];
  readonly placed?: PackedRuns;
}

function packRuns(pages: readonly (readonly PlacedRun[])[]): PackedRuns {
  const count = pages.reduce((sum, runs) => sum + runs.length, 0);
  const numbers = new Float64Array(count * 4);
  const hasWidth = new Uint8Array(count);
  const textEnds = new Uint32Array(count);
  const fontOf = new Uint32Array(count);
  const fonts: string[] = [];
  const fontIndex = new Map<string, number>();
  const texts: string[] = [];
  let end = 0;
  let i = 0;
  for (const runs of pages) {
    for (const run of runs) {
      numbers[i * 4] = run.x;
      numbers[i * 4 + 1] = run.y;
      numbers[i * 4 + 2] = run.size;
      if (run.width !== undefined) {
        numbers[i * 4 + 3] = run.width;
        hasWidth[i] = 1;
      }
      texts.push(run.str);
      end += run.str.length;
      textEnds[i] = end;
      let font = fontIndex.get(run.font);
      if (font === undefined) {
        font = fonts.push(run.font) - 1;
        fontIndex.set(run.font, font);
      }
      fontOf[i] = font;
      i++;
    }
  }
  return { runsPerPage: Uint32Array.from(pages, (runs) => runs.length), numbers, hasWidth, texts: texts.join(''), textEnds, fonts, fontOf };
}

function unpackRuns(packed: PackedRuns): PlacedRun[][] {
  const { numbers, hasWidth, texts, textEnds, fonts, fontOf } = packed;
  const pages: PlacedRun[][] = [];
  let i = 0;
  let start = 0;
  for (const count of packed.runsPerPage) {
    const runs: PlacedRun[] = new Array(count);
    for (let k = 0; k < count; k++, i++) {
      const str = texts.slice(start, textEnds[i]);
      start = textEnds[i];
      const x = numbers[i * 4];
      const y = numbers[i * 4 + 1];
      const size = numbers[i * 4 + 2];
      const font = fonts[fontOf[i]];
      runs[k] = hasWidth[i] ? { str, x, y, size, width: numbers[i * 4 + 3], font } : { str, x, y, size, font };
    }
    pages.push(runs);
  }
  return pages;
}

/** The extract packed to cross, and the buffers to hand over with it. */
export function packExtract(extract: PdfTextExtract): { packed: PackedExtract; transfer: ArrayBuffer[] } {
  const { text, numPages, info, skippedPages, placedPages } = extract;
  const lineXPositions = Float64Array.from(extract.lineXPositions);
  const placed = placedPages && packRuns(placedPages);
  const packed: PackedExtract = {
    text,
    numPages,
    lineXPositions,
    info,
    ...(skippedPages && { skippedPages }),
    ...(placed && { placed }),
  };
  const arrays = placed ? [placed.runsPerPage, placed.numbers, placed.hasWidth, placed.textEnds, placed.fontOf] : [];
  return { packed, transfer: [lineXPositions, ...arrays].map((array) => array.buffer as ArrayBuffer) };
}

/** The extract as it was before it was packed. */
export function unpackExtract(packed: PackedExtract): PdfTextExtract {
  const { text, numPages, info, skippedPages, placed } = packed;
  return {
    text,
    numPages,
    lineXPositions: Array.from(packed.lineXPositions),
    info,
    ...(placed && { placedPages: unpackRuns(placed) }),
    ...(skippedPages && { skippedPages }),
  };
}
