import { columnsEndMarker, columnSeparatorMarker, columnsStartMarker, isColumnMarker } from '../model/columns';
import { classifyLines } from '../model/classifyLines';
import { trimWhitespace } from '../model/whitespace';
import { sceneNumberOf } from '../model/sceneNumbers';
import { headingTextOfLine } from '../model/scriptText';
import { parseTitlePage, TitlePage } from '../model/titlePage';
import {
  bodyFontSize,
  bottomLimit,
  cueX,
  dialogueWidth,
  dialogueX,
  dualColumnsX,
  firstBaseline,
  headerBaseline,
  headerFontSize,
  headerRightEdge,
  lineHeight,
  pageHeight,
  pageNumberBaseline,
  pageWidth,
  parentheticalWidth,
  parentheticalX,
  sceneNumberLeftEnd,
  sceneNumberRightX,
  splitAllowance,
  textLeft,
  textRight,
  textWidth,
  textWidthPoints,
  wrapToWidth,
  type PageBoundary,
  type PdfLayout,
  type PdfPage,
  type PdfRun,
} from './pdfLayoutGeometry';
import { collectSpeech, columnRows, dualSpeechLines, type BlockLine, type Speech, type WalkLine } from './pdfLayoutColumns';
import { titlePageRuns } from './pdfLayoutTitlePage';

export type { PageBoundary, PdfLayout, PdfPage, PdfRun } from './pdfLayoutGeometry';

const more = '(MORE)';
const contd = " (CONT'D)";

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

/**
 * Lays a script text out on US Letter pages in the screenplay format: the
 * title page (the text's own, or one holding only `title` when the text has
 * none), then body pages with the header "Rev. {revision} — {dateText}" and
 * the page number, scene numbers in both margins when `sceneNumbers` is on,
 * the keep rules for headings and paragraphs, "(MORE)" and "(CONT'D)" where a
 * speech runs over a page, and dual dialogue side by side. Never fails.
 */
export function layoutPdfPages(
  text: string,
  title: string | undefined,
  revision: number,
  dateText: string,
  sceneNumbers: boolean,
): PdfLayout {
  const parse = parseTitlePage(text);
  const page = !parse.page.isEmpty ? parse.page : title !== undefined ? TitlePage.from([['Title', title]]) : undefined;
  const lines = classifyLines(text).slice(parse.bodyStartLine);
  const walk = new PageWalk(`Rev. ${revision} \u2014 ${dateText}`, sceneNumbers, text.split('\n'));
  walk.run(lines);
  const pages = page && !page.isEmpty ? [{ runs: titlePageRuns(page) }, ...walk.pages] : walk.pages;
  return { pages, pageWidth, pageHeight, boundaries: walk.boundaries };
}

/** The heading last placed, while nothing else has been placed after it. */
interface OpenHeading {
  readonly runs: PdfRun[];
  readonly firstOnPage: boolean;
  readonly sourceLine: number;
}

/** The walk over the body's classified lines, one page at a time. */
class PageWalk {
  readonly pages: PdfPage[] = [];
  readonly boundaries: PageBoundary[] = [];
  private runs: PdfRun[] = [];
  private pageNumber = 0;
  private y = firstBaseline;
  /** Baseline of the last 12-point line placed on this page. */
  private lastTextBaseline: number | undefined;
  private openHeading: OpenHeading | undefined;
  private sceneCount = 0;
  private sourceLine = 0;
  private pageHasText = false;

  constructor(
    private readonly header: string,
    private readonly sceneNumbers: boolean,
    private readonly sourceLines: readonly string[],
  ) {
    this.startPage();
  }

  run(lines: readonly WalkLine[]): void {
    let i = 0;
    while (i < lines.length) {
      const line = lines[i];
      this.sourceLine = line.lineNumber - 1;
      if (trimWhitespace(line.text) === columnsStartMarker) {
        i = this.columnSection(lines, i);
        continue;
      }
      if (isColumnMarker(line.text)) {
        i++;
        continue;
      }
      switch (line.type) {
        case 'blank':
          this.y += lineHeight;
          i++;
          break;
        case 'scene-heading':
          this.heading(headingTextOfLine(line, this.sourceLines[line.lineNumber - 1] ?? line.text));
          i++;
          break;
        case 'action':
          this.action(line.text);
          i++;
          break;
        case 'character':
          i = this.speechAt(lines, i);
          break;
        case 'dialogue':
        case 'parenthetical':
          this.looseSpeechLine(line);
          i++;
          break;
        case 'transition':
          this.transition(line.text);
          i++;
          break;
      }
    }
    this.pages.push({ runs: this.runs });
  }

  // ---- pages ----

  private startPage(): void {
    this.pageNumber++;
    this.y = firstBaseline;
    this.runs = [headerRun(this.header, headerBaseline), headerRun(`${this.pageNumber}.`, pageNumberBaseline)];
    this.lastTextBaseline = undefined;
    this.boundaries.push({ pageNumber: this.pageNumber, firstSourceLine: this.sourceLine });
    this.pageHasText = false;
  }

  /**
   * Closes the page and starts the next. A scene heading that was the last
   * thing placed (and not the first thing on its page) moves to the top of
   * the new page, so that it never stands alone at the foot of a page.
   */
  private newPage(): void {
    const carried = this.openHeading && !this.openHeading.firstOnPage ? this.openHeading : undefined;
    if (carried) this.runs = this.runs.filter((run) => !carried.runs.includes(run));
    this.pages.push({ runs: this.runs });
    this.openHeading = undefined;
    this.startPage();
    if (!carried) return;
    const sourceLine = this.sourceLine;
    this.sourceLine = carried.sourceLine;
    const runs = carried.runs.map((run) => this.place({ ...run, baselineY: this.y }));
    this.sourceLine = sourceLine;
    this.openHeading = { runs, firstOnPage: true, sourceLine: carried.sourceLine };
    this.y += lineHeight;
  }

  private place(run: PdfRun): PdfRun {
    this.runs.push(run);
    this.lastTextBaseline = Math.max(this.lastTextBaseline ?? run.baselineY, run.baselineY);
    if (!this.pageHasText) {
      this.boundaries[this.boundaries.length - 1] = { pageNumber: this.pageNumber, firstSourceLine: this.sourceLine };
      this.pageHasText = true;
    }
    this.openHeading = undefined;
    return run;
  }

  private placeLine(line: BlockLine): void {
    this.place(bodyRun(line.text, line.x, this.y, line.bold));
    this.y += lineHeight;
  }

  /** 12 when the last text line placed on this page was not followed by a blank source line. */
  private gap(): number {
    return this.y > firstBaseline && this.lastTextBaseline !== undefined && this.y <= this.lastTextBaseline + lineHeight
      ? lineHeight
      : 0;
  }

  private available(): number {
    return Math.floor((bottomLimit - this.y) / lineHeight);
  }

  private fits(height: number): boolean {
    return this.y + height <= bottomLimit;
  }

  /**
   * Places rows of runs from y down, one line apart. A block taller than a
   * page goes on over the following pages instead of running past the bottom.
   */
  private placeRows(rows: readonly (readonly BlockLine[])[]): void {
    for (const row of rows) {
      if (!this.fits(lineHeight)) this.newPage();
      for (const line of row) this.place(bodyRun(line.text, line.x, this.y, line.bold));
      this.y += lineHeight;
    }
  }

  // ---- the kinds ----

  private heading(text: string): void {
    if (this.y > firstBaseline && !this.fits(this.gap() + 3 * lineHeight)) this.newPage();
    this.y += this.gap();
    const firstOnPage = !this.pageHasText;
    const number = sceneNumberOf(this.sceneCount++);
    const runs = [this.place(bodyRun(trimWhitespace(text).toUpperCase(), textLeft, this.y, true))];
    if (this.sceneNumbers) {
      runs.push(this.place(bodyRun(number, sceneNumberLeftEnd - textWidth(number, bodyFontSize), this.y, true)));
      runs.push(this.place(bodyRun(number, sceneNumberRightX, this.y, true)));
    }
    this.openHeading = { runs, firstOnPage, sourceLine: this.sourceLine };
    this.y += lineHeight;
  }

  private action(text: string): void {
    let rest = wrapToWidth(text, textWidthPoints);
    while (rest.length > 0) {
      const here = splitAllowance(rest.length, this.available());
      if (here === 0) {
        this.newPage();
        continue;
      }
      for (const line of rest.slice(0, here)) this.placeLine({ text: line, x: textLeft });
      rest = rest.slice(here);
      if (rest.length > 0) this.newPage();
    }
  }

  private looseSpeechLine(line: WalkLine): void {
    if (!this.fits(lineHeight)) this.newPage();
    const [width, x] = line.type === 'dialogue' ? [dialogueWidth, dialogueX] : [parentheticalWidth, parentheticalX];
    for (const text of wrapToWidth(line.text, width)) {
      if (!this.fits(lineHeight)) this.newPage();
      this.placeLine({ text, x });
    }
  }

  private transition(text: string): void {
    if (this.y > firstBaseline && !this.fits(2 * lineHeight)) this.newPage();
    this.y += this.gap();
    const upper = trimWhitespace(text).toUpperCase();
    this.placeLine({ text: upper, x: textRight - textWidth(upper, bodyFontSize) });
  }

  // ---- speeches ----

  /** Collects the speech at line i, with a dual speech after it; answers the index after them. */
  private speechAt(lines: readonly WalkLine[], i: number): number {
    const [first, afterFirst] = collectSpeech(lines, i);
    let next = afterFirst;
    while (next < lines.length && lines[next].type === 'blank') next++;
    if (next < lines.length && lines[next].type === 'character' && lines[next].isDual) {
      const [second, afterSecond] = collectSpeech(lines, next);
      this.dualDialogue(first, second);
      return afterSecond;
    }
    this.speech(first);
    return afterFirst;
  }

  private speech({ cue, items }: Speech): void {
    const body = items.flatMap((item): BlockLine[] => {
      const [width, x] = item.type === 'parenthetical' ? [parentheticalWidth, parentheticalX] : [dialogueWidth, dialogueX];
      return wrapToWidth(item.text, width).map((text) => ({ text, x }));
    });
    const gap = this.gap();
    if (this.y > firstBaseline && !this.fits(gap + lineHeight * (body.length + 1)) && !this.fits(gap + 4 * lineHeight)) {
      this.newPage();
    }
    this.y += this.gap();
    this.placeLine({ text: cue, x: cueX });
    let rest = body;
    while (rest.length > 0) {
      const available = this.available();
      if (rest.length <= available) {
        rest.forEach((line) => this.placeLine(line));
        return;
      }
      const here = splitAllowance(rest.length, available - 1);
      rest.slice(0, here).forEach((line) => this.placeLine(line));
      rest = rest.slice(here);
      this.placeLine({ text: more, x: dialogueX });
      this.newPage();
      this.placeLine({ text: cue + contd, x: cueX });
    }
  }

  private dualDialogue(left: Speech, right: Speech): void {
    const sides = [left, right].map((speech, side) => dualSpeechLines(speech, dualColumnsX[side]));
    const rows = Math.max(sides[0].length, sides[1].length);
    if (this.y > firstBaseline && !this.fits(this.gap() + rows * lineHeight)) this.newPage();
    this.y += this.gap();
    this.placeRows(Array.from({ length: rows }, (_, row) => sides.flatMap((lines) => (row < lines.length ? [lines[row]] : []))));
  }

  // ---- column sections ----

  /** Lays out the section that starts at line i; answers the index after its end marker. */
  private columnSection(lines: readonly WalkLine[], i: number): number {
    const left: string[] = [];
    const right: string[] = [];
    let side = left;
    let next = i + 1;
    for (; next < lines.length; next++) {
      const source = this.sourceLines[lines[next].lineNumber - 1] ?? lines[next].text;
      const trimmed = trimWhitespace(source);
      if (trimmed === columnsEndMarker) {
        next++;
        break;
      }
      if (trimmed === columnSeparatorMarker) side = right;
      else side.push(source);
    }
    const columns = [left, right].map((text, column) => columnRows(text.join('\n'), dualColumnsX[column]));
    const rowCount = Math.max(1, columns[0].length, columns[1].length);
    if (this.y > firstBaseline && !this.fits(lineHeight + rowCount * lineHeight)) this.newPage();
    this.y += this.gap();
    this.placeRows(Array.from({ length: rowCount }, (_, row) => columns.flatMap((rows) => rows[row] ?? [])));
    return next;
  }
}

