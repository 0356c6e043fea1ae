import { layoutLines, type LayoutLine } from '../editor/layout/gridLayout';
import { continuedMarkSuffix, editorRowsPerPage, paginate, type PageMark } from '../editor/layout/pagination';
import { columnRegions } from '../model/columns';
import { defaultGridWidth, elementTypes } from '../model/elementTypes';
import type { ElementKind } from '../model/elements';
import { sceneNumbersByElement } from '../model/sceneList';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody, TitlePage } from '../model/titlePage';
import { codePointLength, codePointSlice } from '../model/codePoints';
import { bold, italic, underline } from '../model/markup';
import { trimWhitespace } from '../model/whitespace';
import { printedScript, printMark } from './printedScript';
import {
  bodyFontSize,
  courierAdvance,
  firstBaseline,
  headerBaseline,
  headerFontSize,
  headerRightEdge,
  lineHeight,
  pageHeight,
  pageNumberBaseline,
  pageWidth,
  sceneNumberLeftEnd,
  sceneNumberRightX,
  textLeft,
  textWidth,
  type PdfLayout,
  type PdfPage,
  type PdfRun,
} from './pdfLayoutGeometry';
import { titlePageRuns } from './pdfLayoutTitlePage';

export type { PdfLayout, PdfPage, PdfRun } from './pdfLayoutGeometry';

/** Rows of the character grid on a printed page: 54 lines of 12 points between 72 and 720. */
export const printedRowsPerPage = editorRowsPerPage;

const bodyRun = (text: string, x: number, baselineY: number, bold = false): PdfRun => ({
  text,
  x,
  baselineY,
  fontSize: bodyFontSize,
  bold,
  gray: false,
});

const headerRun = (text: string, baselineY: number): PdfRun => ({
  text,
  x: headerRightEdge - textWidth(text, headerFontSize),
  baselineY,
  fontSize: headerFontSize,
  bold: false,
  gray: true,
});

/** A run of body text in the style the bits give. */
const styledRun = (text: string, x: number, baselineY: number, isBold: boolean, style: number): PdfRun => {
  const run = bodyRun(text, x, baselineY, isBold);
  if (!(style & italic) && !(style & underline)) return run;
  return { ...run, oblique: (style & italic) !== 0, underline: (style & underline) !== 0 };
};

const round2 = (value: number): number => Math.round(value * 100) / 100;
const columnX = (indent: number): number => round2(textLeft + indent * courierAdvance(bodyFontSize));

/** The printed text of the cue a "(CONT'D)" mark repeats, with the mark's suffix. */
function printedMark(mark: PageMark, cue: string): string {
  if (mark.kind === 'more') return mark.text;
  return cue + continuedMarkSuffix;
}

/** One stretch of a line that prints in one style: its text, style bits and its column from the line's start. */
interface StyledStretch {
  text: string;
  style: number;
  column: number;
}

/**
 * The stretches of a laid-out line that print: its marks left out, the rest
 * cut where the style changes, each placed after the printed text before it,
 * from the line's first column; centred text is centred on the grid by what
 * prints of it (for "> X <" the columns where the surface shows X).
 */
function printedStretches(line: LayoutLine, text: string, styles: Uint8Array, centred: boolean): StyledStretch[] {
  const from = codePointSlice(text, 0, line.startOffset).length;
  const to = Math.min(text.length, from + line.text.length);
  const stretches: StyledStretch[] = [];
  let column = -1;
  let printedPoints = 0;
  let points = 0;
  for (let u = from; u < to; u++) {
    const code = text.charCodeAt(u);
    const style = styles[u] ?? 0;
    const lowSurrogate = code >= 0xdc00 && code <= 0xdfff && u > from;
    if (!lowSurrogate) points++;
    if (style & printMark) continue;
    if (column < 0) {
      if (centred && (code === 0x20 || code === 0x09)) continue;
      column = 0;
    }
    const last = stretches[stretches.length - 1];
    if (last && last.style === style) last.text += text[u];
    else stretches.push({ text: text[u], style, column: column + printedPoints });
    if (!lowSurrogate) printedPoints++;
  }
  const last = stretches[stretches.length - 1];
  if (last) last.text = last.text.trimEnd();
  const kept = stretches.filter((stretch) => stretch.text !== '');
  if (centred && kept.length > 0) {
    const end = kept[kept.length - 1];
    const printedLength = end.column + codePointLength(end.text);
    const shift = Math.max(0, Math.floor((defaultGridWidth - printedLength) / 2)) - line.indent;
    for (const stretch of kept) stretch.column += shift;
  }
  return kept;
}

/**
 * Lays a script text out on US Letter pages in the screenplay format: the
 * title page (the text's own, or one holding only `title` when the text has
 * none), then body pages with the header "Rev. {revision} — {dateText}" and
 * the page number. The body is what of the script prints (`printedScript`:
 * no boneyard, notes, sections or synopses; emphasis in the bold and oblique
 * faces and underlined, its marks left out; centred text centred; a page
 * break ending its page), laid out and paged on the writing surface's
 * character grid by the surface's own layout and pagination, one grid column
 * to 7.2 points and one row to 12, so every printed page holds what the
 * surface's sheet of that number shows, less what never prints: the same lines on the same rows,
 * "(MORE)" and "(CONT'D)" where a speech runs over a page, and scene
 * numbers in both margins when `sceneNumbers` is on. Never fails.
 */
export function layoutPdfPages(
  text: string,
  title: string | undefined,
  revision: number,
  dateText: string,
  sceneNumbers: boolean,
): PdfLayout {
  const parse = parseTitlePage(text);
  const titlePage = !parse.page.isEmpty ? parse.page : title !== undefined ? TitlePage.from([['Title', title]]) : undefined;
  const printed = printedScript(elementsFromBody(scriptBody(text)));
  const elements = printed.elements;
  const pagination = paginate(layoutLines(elements), printedRowsPerPage, 0, columnRegions(elements));
  const numbers = sceneNumbers ? sceneNumbersByElement(elements) : undefined;
  const header = `Rev. ${revision} \u2014 ${dateText}`;
  const pages: PdfRun[][] = Array.from({ length: pagination.pageCount }, (_, page) => [
    headerRun(header, headerBaseline),
    headerRun(`${page + 1}.`, pageNumberBaseline),
  ]);
  const place = (row: number, make: (baselineY: number) => PdfRun[]) => {
    const page = Math.floor(row / printedRowsPerPage);
    pages[page].push(...make(firstBaseline + (row - page * printedRowsPerPage) * lineHeight));
  };
  const upper = (kind: ElementKind, shown: string) => (elementTypes[kind].display.textTransform === 'uppercase' ? shown.toUpperCase() : shown);
  const lineRuns = (line: LayoutLine) => (baselineY: number) => {
    const construct = printed.constructs[line.element];
    if (construct === 'page-break') return [];
    const heading = line.kind === 'scene-heading';
    const stretches = printedStretches(line, elements[line.element].text, printed.styles[line.element], construct === 'centred');
    const runs = stretches.map(({ text: shown, style, column }) =>
      styledRun(upper(line.kind, shown), columnX(line.indent + column), baselineY, heading || (style & bold) !== 0, style),
    );
    const number = heading && line.isFirstLine && runs.length > 0 ? numbers?.get(line.element) : undefined;
    if (number !== undefined) {
      runs.push(bodyRun(number, sceneNumberLeftEnd - textWidth(number, bodyFontSize), baselineY, true));
      runs.push(bodyRun(number, sceneNumberRightX, baselineY, true));
    }
    return runs;
  };
  const cueText = (mark: PageMark) => {
    const cue = pagination.lines[mark.cueLine];
    const element = elements[cue.element];
    const styles = printed.styles[cue.element];
    let shown = '';
    for (let u = 0; u < element.text.length; u++) if (!((styles[u] ?? 0) & printMark)) shown += element.text[u];
    return upper('character', trimWhitespace(shown));
  };
  const marks = pagination.marks;
  let m = 0;
  for (const line of pagination.lines) {
    // Marks go in reading order among the lines: "(MORE)" after the last line above it, a carried cue first.
    while (m < marks.length && marks[m].row <= line.row) placeMark(marks[m++]);
    place(line.row, lineRuns(line));
  }
  while (m < marks.length) placeMark(marks[m++]);
  function placeMark(mark: PageMark) {
    place(mark.row, (baselineY) => [bodyRun(printedMark(mark, mark.kind === 'more' ? '' : cueText(mark)), columnX(mark.indent), baselineY)]);
  }
  const body: PdfPage[] = pages.map((runs) => ({ runs }));
  return { pages: titlePage && !titlePage.isEmpty ? [{ runs: titlePageRuns(titlePage) }, ...body] : body, pageWidth, pageHeight };
}
