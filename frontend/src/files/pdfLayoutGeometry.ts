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
  /** Slanted (emphasis); upright when absent. */
  readonly oblique?: boolean;
  readonly gray: boolean;
  /** Underlined; not when absent. */
  readonly underline?: boolean;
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
  /** Where each body page starts in the source; read by no caller, and not produced by the script layout. */
  readonly boundaries?: PageBoundary[];
}

/** Points a Courier character advances at a font size. */
export const courierAdvance = (fontSize: number): number => fontSize * 0.6;

/** Width of a text at a font size: one advance per UTF-16 code unit. */
export function textWidth(text: string, fontSize: number): number {
  return text.length * courierAdvance(fontSize);
}

export const pageWidth = 612;
export const pageHeight = 792;
export const bodyFontSize = 12;
export const lineHeight = 12;
/** The grid's column 0: scene headings, action and the left side of a column section start here (15 columns in). */
export const textLeft = 108;
/** Right edge of transitions and of the title page's dates. */
export const textRight = pageWidth - 72;
export const firstBaseline = 72;
export const bottomLimit = pageHeight - 72;
export const sceneNumberGap = 12;
/** The left scene number ends here; the right one starts at `sceneNumberRightX`. */
export const sceneNumberLeftEnd = textLeft - sceneNumberGap;
export const sceneNumberRightX = textRight + sceneNumberGap;
export const headerFontSize = 8;
export const headerRightEdge = pageWidth - 36;
export const headerBaseline = firstBaseline - 24;
export const pageNumberBaseline = pageHeight - 36;
export const titlePageTop = pageHeight * 0.35;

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
