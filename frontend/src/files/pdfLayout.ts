import { layoutLines, type LayoutLine } from '../editor/layout/gridLayout';
import { continuedMarkSuffix, editorRowsPerPage, paginate, type PageMark } from '../editor/layout/pagination';
import { columnRegions } from '../model/columns';
import { elementTypes } from '../model/elementTypes';
import type { ElementKind } from '../model/elements';
import { sceneNumbersByElement } from '../model/sceneList';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody, TitlePage } from '../model/titlePage';
import { trimWhitespace } from '../model/whitespace';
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

const round2 = (value: number): number => Math.round(value * 100) / 100;
const columnX = (indent: number): number => round2(textLeft + indent * courierAdvance(bodyFontSize));

/** A line's text as printed: in capitals where its kind is written so, a cue without a final "^". */
function printedText(kind: ElementKind, text: string): string {
  const shown = elementTypes[kind].display.textTransform === 'uppercase' ? text.toUpperCase() : text;
  return kind === 'character' ? shown.replace(/\s*\^\s*$/, '') : shown;
}

function printedMark(mark: PageMark): string {
  if (mark.kind === 'more') return mark.text;
  return printedText('character', mark.text.slice(0, mark.text.length - continuedMarkSuffix.length)) + continuedMarkSuffix;
}

/**
 * Lays a script text out on US Letter pages in the screenplay format: the
 * title page (the text's own, or one holding only `title` when the text has
 * none), then body pages with the header "Rev. {revision} — {dateText}" and
 * the page number. The body is laid out and paged on the writing surface's
 * character grid by the surface's own layout and pagination, one grid column
 * to 7.2 points and one row to 12, so every printed page holds what the
 * surface's sheet of that number shows: the same lines on the same rows,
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
  const elements = elementsFromBody(scriptBody(text));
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
  const lineRuns = (line: LayoutLine) => (baselineY: number) => {
    const text = printedText(line.kind, line.text);
    const heading = line.kind === 'scene-heading';
    const runs = text === '' ? [] : [bodyRun(text, columnX(line.indent), baselineY, heading)];
    const number = heading && line.isFirstLine && trimWhitespace(text) !== '' ? numbers?.get(line.element) : undefined;
    if (number !== undefined) {
      runs.push(bodyRun(number, sceneNumberLeftEnd - textWidth(number, bodyFontSize), baselineY, true));
      runs.push(bodyRun(number, sceneNumberRightX, baselineY, true));
    }
    return runs;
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
    place(mark.row, (baselineY) => [bodyRun(printedMark(mark), columnX(mark.indent), baselineY)]);
  }
  const body: PdfPage[] = pages.map((runs) => ({ runs }));
  return { pages: titlePage && !titlePage.isEmpty ? [{ runs: titlePageRuns(titlePage) }, ...body] : body, pageWidth, pageHeight };
}
