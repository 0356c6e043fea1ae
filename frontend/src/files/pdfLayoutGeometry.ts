import { defaultGridWidth, leftIndentOf, lineWidthsByKind, parentheticalInColumn } from '../model/elementTypes';
import { trimWhitespace } from '../model/whitespace';

/**
 * The printed page in PDF points (top-left origin, y downwards, every y a text
 * baseline). Courier at 12 points advances 7.2 points a character, so the
 * editor's character grid (10 columns and 6 lines an inch) maps onto the page
 * one column to 7.2 points and one line to 12.
 */

/** One piece of text placed on a page, its left end at `x` and its baseline at `baselineY`. */
export interface PdfRun {
  readonly text: string;
  readonly x: number;
  readonly baselineY: number;
  readonly fontSize: number;
  readonly bold: boolean;
  readonly gray: boolean;
}

/** One printed page: its runs in drawing order. */
export interface PdfPage {
  readonly runs: PdfRun[];
}

/** Where a body page starts: its printed number and the index of its first source line. */
export interface PageBoundary {
  readonly pageNumber: number;
  readonly firstSourceLine: number;
}

/** A script laid out on US Letter pages, measured in points from the top-left corner. */
export interface PdfLayout {
  readonly pages: PdfPage[];
  readonly pageWidth: number;
  readonly pageHeight: number;
  readonly boundaries: PageBoundary[];
}

/** Points a Courier character advances at a font size. */
export const courierAdvance = (fontSize: number): number => fontSize * 0.6;

/** Width of a text at a font size: one advance per UTF-16 code unit. */
export function textWidth(text: string, fontSize: number): number {
  return text.length * courierAdvance(fontSize);
}

const columnPoints = courierAdvance(12);
const round2 = (value: number): number => Math.round(value * 100) / 100;
const widths = lineWidthsByKind(defaultGridWidth);

export const pageWidth = 612;
export const pageHeight = 792;
export const bodyFontSize = 12;
export const lineHeight = 12;
/** Scene headings, action and the left dual column start here (15 columns). */
export const textLeft = 108;
/** Right edge of transitions and of the title page's dates. */
export const textRight = pageWidth - 72;
export const textWidthPoints = round2(defaultGridWidth * columnPoints);
export const dialogueX = round2(textLeft + leftIndentOf('dialogue') * columnPoints);
export const dialogueWidth = round2(widths.dialogue * columnPoints);
export const parentheticalX = round2(textLeft + leftIndentOf('parenthetical') * columnPoints);
export const parentheticalWidth = round2(widths.parenthetical * columnPoints);
export const cueX = round2(textLeft + leftIndentOf('character') * columnPoints);
export const firstBaseline = 72;
export const bottomLimit = pageHeight - 72;
export const sceneNumberGap = 12;
/** The left scene number ends here; the right one starts at `sceneNumberRightX`. */
export const sceneNumberLeftEnd = textLeft - sceneNumberGap;
export const sceneNumberRightX = textRight + sceneNumberGap;
export const dualGutter = 18;
export const dualColumnWidth = (textWidthPoints - dualGutter) / 2;
export const dualColumnsX: readonly [number, number] = [textLeft, textLeft + dualColumnWidth + dualGutter];
export const dualParentheticalIndent = round2(dualColumnWidth * parentheticalInColumn.indent);
export const dualParentheticalWidth = round2(dualColumnWidth * parentheticalInColumn.width);
export const headerFontSize = 8;
export const headerRightEdge = pageWidth - 36;
export const headerBaseline = firstBaseline - 24;
export const pageNumberBaseline = pageHeight - 36;
export const titlePageTop = pageHeight * 0.35;

/**
 * The lines of a text wrapped to a width in points at 12-point Courier. Words
 * are the pieces between single spaces (runs of spaces count as one); a word
 * longer than the line is cut into line-long pieces, each on a line of its
 * own. A blank text gives one empty line.
 */
export function wrapToWidth(text: string, width: number): string[] {
  const perLine = Math.max(1, Math.floor(width / columnPoints));
  if (trimWhitespace(text) === '') return [''];
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(' ')) {
    if (word === '') continue;
    if (word.length > perLine) {
      if (line !== '') lines.push(line);
      line = '';
      for (let at = 0; at < word.length; at += perLine) lines.push(word.slice(at, at + perLine));
    } else if (line === '') {
      line = word;
    } else if (line.length + 1 + word.length <= perLine) {
      line += ' ' + word;
    } else {
      lines.push(line);
      line = word;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

/**
 * How many of an element's remaining lines go on this page: all when they
 * fit; otherwise as many as fit while at least two stay for the next page,
 * and none (the element moves on whole) when fewer than two would be left here.
 */
export function splitAllowance(remaining: number, available: number): number {
  if (remaining <= available) return remaining;
  const here = Math.min(available, remaining - 2);
  return here >= 2 ? here : 0;
}

/**
 * The header's date: the "en-US" short month, day and year, a space, and the
 * hour with two-digit minutes. Plain spaces throughout: the narrow no-break
 * space that some ICU versions put before "PM" cannot be shown by the standard
 * PDF fonts.
 */
export function pdfDateText(now: Date): string {
  const date = now.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
  const time = now.toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' });
  return `${date} ${time}`.replace(/[\u00a0\u202f\u2009]/g, ' ');
}
