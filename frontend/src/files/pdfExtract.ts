import { trimWhitespace } from '../model/whitespace';
import type { PlacedRun } from './pdfOwnScript';

/**
 * One text item of a PDF page as the reading facility delivers it. Items that
 * only mark content carry no `str`.
 */
export interface PdfTextItem {
  readonly str?: string;
  /** The text matrix a, b, c, d, e, f. */
  readonly transform?: readonly number[];
  readonly width?: number;
  readonly dir?: string;
  readonly hasEOL?: boolean;
  /** The reading library's name for the item's font. */
  readonly fontName?: string;
}

/** The reading of a PDF was stopped on request before it ended. */
export class PdfReadCancelledError extends Error {
  override readonly name = 'PdfReadCancelledError';
  constructor() {
    super('Reading the PDF was cancelled.');
  }
}

/** One text item as the line assembly sees it. */
export interface PdfTextRun {
  /** The item's text, every line-break character turned into one space. */
  readonly str: string;
  /** Where the run starts (e of the text matrix), in user-space units. */
  readonly x: number;
  /** The item's advance width; 0 when unknown. */
  readonly width: number;
  /** The font size in user space: the length of the matrix's first column. */
  readonly size: number;
  readonly rtl: boolean;
}

/** The title and author of a PDF's document information, present only when not blank. */
export interface PdfDocumentInfo {
  readonly title?: string;
  readonly author?: string;
  /** The program that made the document. */
  readonly creator?: string;
}

/** The text read out of a PDF: one line per printed line, with where each starts. */
export interface PdfTextExtract {
  /** All lines of all pages in page order, joined with "\n". */
  readonly text: string;
  readonly numPages: number;
  /** One x position per line of `text`; 0 when unknown. */
  readonly lineXPositions: readonly number[];
  readonly info: PdfDocumentInfo;
  /** The numbers of the pages that could not be read and were left out as blank pages. */
  readonly skippedPages?: readonly number[];
  /** Every page's text runs where they stand, when the page sizes were known. */
  readonly placedPages?: readonly (readonly PlacedRun[])[];
}

/** One printed line: its text and the x of its first visible run. */
export interface PdfLine {
  readonly text: string;
  readonly x: number;
}

// Lines whose baselines differ by no more than this share one printed line.
const baselineTolerance = 2;
const lineBreakChars = /[\r\n\u2028\u2029\u0085\u000b\u000c]/g;

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** The run that the line assembly reads from one text item that has text. */
export function textRunOf(item: PdfTextItem & { str: string }): PdfTextRun {
  const m = item.transform ?? [];
  const a = numberOr(m[0], 0);
  const b = numberOr(m[1], 0);
  return {
    str: item.str.replace(lineBreakChars, ' '),
    x: numberOr(m[4], 0),
    width: Math.max(0, numberOr(item.width, 0)),
    size: Math.hypot(a, b),
    rtl: item.dir === 'rtl',
  };
}

const isVisible = (run: PdfTextRun): boolean => trimWhitespace(run.str) !== '';

function charWidth(run: PdfTextRun): number {
  return run.width > 0 ? run.width / Math.max(1, run.str.length) : 0.6 * run.size;
}

/**
 * True for a run that repeats the last kept one at almost the same place: the
 * copy that some producers print over a word to make it look bold.
 */
export function isOverprintDuplicate(run: PdfTextRun, lastKept: PdfTextRun | undefined): boolean {
  if (!lastKept || trimWhitespace(run.str) !== trimWhitespace(lastKept.str)) return false;
  const w = charWidth(run);
  return Math.abs(run.x - lastKept.x) < Math.max(0.5, Math.min(w / 2, 2));
}

function endsInWhitespace(text: string): boolean {
  return text !== '' && trimWhitespace(text.slice(-1)) === '';
}

function beginsWithWhitespace(text: string): boolean {
  return text !== '' && trimWhitespace(text.slice(0, 1)) === '';
}

/**
 * Joins the runs of one printed line into its text: runs given out of order
 * are put in x order (unless the line reads right to left), overprinted copies
 * are dropped, and a visible gap between runs becomes one space.
 */
export function assembleLine(runs: readonly PdfTextRun[]): { text: string; x: number | undefined } {
  const visible = runs.filter(isVisible);
  const outOfOrder = visible.some((run, i) => i > 0 && run.x < visible[i - 1].x - 1);
  const inUse =
    outOfOrder && !runs.some((run) => run.rtl)
      ? visible.map((run, i) => ({ run, i })).sort((p, q) => p.run.x - q.run.x || p.i - q.i).map((p) => p.run)
      : runs;

  let text = '';
  let previousEnd: number | undefined;
  let lastKept: PdfTextRun | undefined;
  let lineX: number | undefined;
  for (const run of inUse) {
    if (isVisible(run)) {
      if (isOverprintDuplicate(run, lastKept)) continue;
      lastKept = run;
      const gap = previousEnd === undefined ? 0 : run.x - previousEnd;
      if (gap > Math.max(1, 0.15 * run.size) && !endsInWhitespace(text) && !beginsWithWhitespace(run.str)) {
        text += ' ';
      }
      lineX ??= run.x;
    }
    text += run.str;
    previousEnd = run.width > 0 ? run.x + run.width : undefined;
  }
  return { text, x: lineX };
}

/**
 * The printed lines of one page from its text items in content-stream order.
 * A page without any line gives one empty line at x 0, so that every page
 * keeps its place in the line list.
 */
export function pageLines(items: readonly PdfTextItem[]): PdfLine[] {
  const lines: PdfLine[] = [];
  let runs: PdfTextRun[] = [];
  let lastY: number | undefined;
  const endLine = () => {
    const { text, x } = assembleLine(runs);
    if (text !== '') lines.push({ text, x: x ?? 0 });
    runs = [];
  };
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    const y = numberOr(item.transform?.[5], 0);
    if (lastY !== undefined && Math.abs(y - lastY) > baselineTolerance) endLine();
    runs.push(textRunOf(item as PdfTextItem & { str: string }));
    lastY = y;
    if (item.hasEOL) {
      endLine();
      lastY = undefined;
    }
  }
  endLine();
  return lines.length > 0 ? lines : [{ text: '', x: 0 }];
}

function infoValue(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const trimmed = trimWhitespace(value);
  return trimmed === '' ? undefined : trimmed;
}

/** The title and author of a document information dictionary; anything else gives an empty record. */
export function documentInfoOf(info: unknown): PdfDocumentInfo {
  if (!info || typeof info !== 'object') return {};
  const record = info as Record<string, unknown>;
  const title = infoValue(record.Title);
  const author = infoValue(record.Author);
  const creator = infoValue(record.Creator);
  return { ...(title !== undefined && { title }), ...(author !== undefined && { author }), ...(creator !== undefined && { creator }) };
}

/** A page's text items as runs placed on it, baselines measured from the top of a page `height` high. */
export function placedRunsOf(items: readonly PdfTextItem[], height: number): PlacedRun[] {
  const runs: PlacedRun[] = [];
  for (const item of items) {
    if (typeof item.str !== 'string' || item.str === '') continue;
    const run = textRunOf(item as PdfTextItem & { str: string });
    runs.push({ str: run.str, x: run.x, y: height - numberOr(item.transform?.[5], 0), size: run.size, width: run.width, font: item.fontName ?? '' });
  }
  return runs;
}

/**
 * The extract of a whole document from its pages' text items, in page order;
 * with the pages' heights, also every page's runs where they stand.
 */
export function extractFromPages(pages: readonly (readonly PdfTextItem[])[], info: unknown, heights?: readonly number[]): PdfTextExtract {
  const lines = pages.flatMap(pageLines);
  return {
    text: lines.map((line) => line.text).join('\n'),
    numPages: pages.length,
    lineXPositions: lines.map((line) => line.x),
    info: documentInfoOf(info),
    ...(heights && { placedPages: pages.map((items, i) => placedRunsOf(items, heights[i] ?? 0)) }),
  };
}
