import { columnGeometry, parentheticalGeometry } from '../editor/layout/gridLayout';
import { codePointLength } from '../model/codePoints';
import { columnsEndMarker, columnSeparatorMarker, columnsStartMarker } from '../model/columns';
import { makeElement, type ElementKind, type ScriptElement } from '../model/elements';
import { bodyFromElements } from '../model/scriptText';
import { formatTitlePage, TitlePage } from '../model/titlePage';
import { defaultGridWidth, leftIndentOf, lineWidthsByKind } from '../model/elementTypes';
import {
  bodyFontSize,
  bottomLimit,
  courierAdvance,
  firstBaseline,
  headerBaseline,
  headerFontSize,
  lineHeight,
  pageWidth,
  textLeft,
  textRight,
  textWidth,
  titlePageTop,
} from './pdfLayoutGeometry';

// Where the export puts each kind: one grid column to 7.2 points from the text's left edge.
const columnPoints = courierAdvance(bodyFontSize);
const round2 = (value: number): number => Math.round(value * 100) / 100;
const widths = lineWidthsByKind(defaultGridWidth);
const textWidthPoints = round2(defaultGridWidth * columnPoints);
const dialogueX = round2(textLeft + leftIndentOf('dialogue') * columnPoints);
const dialogueWidth = round2(widths.dialogue * columnPoints);
const parentheticalX = round2(textLeft + leftIndentOf('parenthetical') * columnPoints);
const parentheticalWidth = round2(widths.parenthetical * columnPoints);
const cueX = round2(textLeft + leftIndentOf('character') * columnPoints);
// A column section is printed on the grid as the writing surface lays it out.
const dualGrid = columnGeometry(defaultGridWidth);
const dualParenthetical = parentheticalGeometry(dualGrid.width);
const dualColumnWidth = dualGrid.width * columnPoints;
const dualColumnsX: readonly [number, number] = [round2(textLeft + dualGrid.leftCol * columnPoints), round2(textLeft + dualGrid.rightCol * columnPoints)];
const dualParentheticalIndent = round2(dualParenthetical.indent * columnPoints);
const dualParentheticalWidth = round2(dualParenthetical.width * columnPoints);
import { isByLine } from './titlePageDetect';

// Reads back the script of a PDF that this program's export wrote, from
// where its layout placed each run: the export puts every element kind at
// its own x (and headings in bold), wraps text greedily at a known width,
// and adds its header, page numbers, "(MORE)" and "(CONT'D)" itself, so the
// elements come back exactly as they were printed.

/** The name the export writes as the PDF's creator. */
export const ownPdfCreator = 'Tessaline';

/** One text run on a page: baseline measured from the top, in points. */
export interface PlacedRun {
  readonly str: string;
  readonly x: number;
  readonly y: number;
  readonly size: number;
  /** The run's advance width; 0 when unknown. */
  readonly width?: number;
  /** The font the run is printed in, as the reading library names it. */
  readonly font: string;
}

const near = (a: number, b: number, tolerance = 0.05) => Math.abs(a - b) < tolerance;
const chars = (points: number) => Math.max(1, Math.floor(points / 7.2));
const more = '(MORE)';
const contd = " (CONT'D)";

const isHeaderRun = (run: PlacedRun) => near(run.size, headerFontSize, 0.01);
const isHeaderPage = (runs: readonly PlacedRun[]) => runs.some((run) => isHeaderRun(run) && near(run.y, headerBaseline, 0.5));

/**
 * The runs of a page in rows of one baseline, top down, each row's runs left
 * to right; runs that the reading library split where one printed run goes
 * on (the next starting where the last one's characters end) joined again.
 */
function rowsOf(runs: readonly PlacedRun[]): PlacedRun[][] {
  const sorted = runs.filter((run) => !isHeaderRun(run) && run.str !== '').sort((a, b) => a.y - b.y || a.x - b.x);
  const rows: PlacedRun[][] = [];
  for (const run of sorted) {
    const row = rows[rows.length - 1];
    const last = row?.[row.length - 1];
    if (row && last && near(last.y, run.y, 0.5)) {
      const ends = [last.str, last.str.trimEnd()].map((str) => last.x + textWidth(str, last.size));
      if (last.width) ends.push(last.x + last.width);
      // Emphasis changes the face in the middle of a line: the pieces join whatever their faces.
      if (ends.some((end) => near(end, run.x, 0.1))) {
        // Spaces the reading left out between the two pieces are put back.
        const gap = Math.max(0, Math.round((run.x - last.x - textWidth(last.str, last.size)) / courierAdvance(last.size)));
        row[row.length - 1] = { ...last, str: last.str + ' '.repeat(gap) + run.str, width: run.x + (run.width ?? 0) - last.x };
      } else {
        row.push(run);
      }
    } else {
      rows.push([run]);
    }
  }
  // The reading library ends a run with a space where another follows on its
  // line; a line's own spaces at its end (where the wrapping broke after one
  // of two) stay, for they count where the line was broken.
  return rows.map((row) => row.map((run, i) => (i < row.length - 1 ? { ...run, str: run.str.trimEnd() } : run)).filter((run) => run.str.trim() !== ''));
}

/** Whether a line of a wrapped element goes on after a line `previous` characters long: its first word would not have fitted there. */
function continuesLine(previous: number, next: string, width: number): boolean {
  const first = next.split(' ')[0];
  return previous + 1 + first.length > width;
}

/** The characters a run takes on the page: its advance where known (spaces the reading dropped included), else its text's. */
const printedLength = (run: PlacedRun) =>
  run.width ? Math.max(run.str.length, Math.round(run.width / (run.size * 0.6))) : run.str.length;

/** An element being read, with the width its lines were wrapped at and the text of its last printed line. */
interface OpenElement {
  kind: ElementKind;
  text: string;
  width: number;
  lastLine: string;
  /** The characters the last line takes on the page, spaces at its end included. */
  lastLength: number;
}

/** The elements of a run of printed lines of known kinds and wrap widths, wrapped lines joined. */
class ElementReader {
  readonly elements: ScriptElement[] = [];
  private open: OpenElement | undefined;

  /** Adds a printed line; `joinable` says whether it may go on the element before it. */
  line(kind: ElementKind, text: string, width: number, joinable: boolean, length = text.length): void {
    const open = this.open;
    if (joinable && open && open.kind === kind && open.width === width && continuesLine(open.lastLength, text, width)) {
      // A word longer than the width was cut into pieces that join without a space.
      const cut = open.lastLength === width && !open.lastLine.includes(' ');
      open.text += cut ? text : `${' '.repeat(Math.max(1, open.lastLength - open.lastLine.length + 1))}${text}`.replace(/^ +/, (spaces) => spaces);
      open.lastLine = text;
      open.lastLength = length;
      return;
    }
    this.close();
    this.open = { kind, text, width, lastLine: text, lastLength: length };
  }

  /** Adds an element that is never wrapped. */
  whole(kind: ElementKind, text: string): void {
    this.close();
    this.elements.push(makeElement(kind, text));
  }

  /** The last printed line of the element being read; empty when none is open. */
  get lastLine(): string {
    return this.open?.lastLine ?? '';
  }

  close(): void {
    if (this.open) this.elements.push(makeElement(this.open.kind, this.open.text));
    this.open = undefined;
  }
}

/** The kind and wrap width of a single-column line, by where it starts and its font; none for a run the layout never puts there. */
function kindAt(run: PlacedRun, bold: string | undefined): { kind: ElementKind; width: number } | 'transition' | 'heading' | 'centred' | undefined {
  if (near(run.x, textLeft)) return run.font === bold ? 'heading' : { kind: 'action', width: chars(textWidthPoints) };
  if (near(run.x, cueX)) return { kind: 'character', width: 0 };
  if (near(run.x, dialogueX)) return { kind: 'dialogue', width: chars(dialogueWidth) };
  if (near(run.x, parentheticalX)) return { kind: 'parenthetical', width: chars(parentheticalWidth) };
  if (near(run.x + textWidth(run.str, bodyFontSize), textRight)) return 'transition';
  // Centred text stands on a grid column, its middle within a column of the text area's.
  const middle = run.x + textWidth(run.str.trimEnd(), bodyFontSize) / 2;
  if (near((run.x - textLeft) / columnPoints, Math.round((run.x - textLeft) / columnPoints)) && near(middle, textLeft + textWidthPoints / 2, columnPoints)) {
    return 'centred';
  }
  return undefined;
}

/** How many rows at the top of a page print one wrapped action paragraph. */
function wrappedRows(rows: readonly (readonly PlacedRun[])[], bold: string | undefined): number {
  const width = chars(textWidthPoints);
  const isAction = (row: readonly PlacedRun[]) => row.length === 1 && near(row[0].x, textLeft) && row[0].font !== bold;
  let count = 0;
  while (
    count < rows.length &&
    isAction(rows[count]) &&
    (count === 0 ||
      (near(rows[count][0].y - rows[count - 1][0].y, lineHeight, 0.5) && continuesLine(printedLength(rows[count - 1][0]), rows[count][0].str, width)))
  ) {
    count++;
  }
  return count;
}

const isSceneNumberRun = (run: PlacedRun) => run.x < textLeft - 1 || run.x > textRight + 1;

/** Which side of a two-column row a run stands in, and what it is there. */
function columnPlace(run: PlacedRun): { side: 0 | 1; what: 'cue' | 'text' | 'parenthetical' } | undefined {
  for (const side of [0, 1] as const) {
    const x = dualColumnsX[side];
    if (near(run.x, x)) return { side, what: 'text' };
    if (near(run.x, x + dualParentheticalIndent)) return { side, what: 'parenthetical' };
    const centredX = x + Math.max(0, Math.floor((dualGrid.width - codePointLength(run.str)) / 2)) * columnPoints;
    if (near(run.x, centredX)) return { side, what: 'cue' };
  }
  return undefined;
}

/** Whether a row belongs to a two-column block: a run in the right column, or one placed as only a column places it. */
function isColumnRow(row: readonly PlacedRun[], bold: string | undefined): boolean {
  const body = row.filter((run) => !isSceneNumberRun(run));
  if (body.length === 0) return false;
  if (body.length === 1 && kindAt(body[0], bold) !== undefined) return false;
  return body.every((run) => columnPlace(run) !== undefined);
}

/**
 * The elements of one column of a block, from its printed lines: cues
 * centred, parentheticals indented, other text at the column's edge
 * (dialogue after a cue, else action), headings in bold.
 */
function columnElements(lines: readonly { run: PlacedRun; row: number }[], bold: string | undefined): ScriptElement[] {
  const reader = new ElementReader();
  let inSpeech = false;
  let lastRow = -2;
  for (const { run, row } of lines) {
    const gap = row !== lastRow + 1;
    if (gap) inSpeech = false;
    lastRow = row;
    const place = columnPlace(run)!;
    if (run.font === bold) {
      reader.whole('scene-heading', run.str);
      inSpeech = false;
    } else if (place.what === 'cue') {
      reader.whole('character', run.str);
      inSpeech = true;
    } else if (place.what === 'parenthetical') {
      reader.line('parenthetical', run.str, chars(dualParentheticalWidth), !gap);
    } else {
      reader.line(inSpeech ? 'dialogue' : 'action', run.str, chars(dualColumnWidth), !gap);
    }
  }
  reader.close();
  return reader.elements;
}

/** The title page's fields from its runs, as the export placed them. */
function titlePageOf(runs: readonly PlacedRun[], bold: string | undefined): TitlePage {
  const rows = rowsOf(runs);
  const centred = (run: PlacedRun) => near(run.x, (pageWidth - textWidth(run.str, bodyFontSize)) / 2);
  const title: string[] = [];
  const block: { text: string; y: number }[] = [];
  const contact: string[] = [];
  const right: string[] = [];
  for (const row of rows) {
    for (const run of row) {
      if (run.y >= titlePageTop - 1 && centred(run) && run.font === bold && block.length === 0) title.push(run.str);
      else if (near(run.x, textLeft) && run.y > bottomLimit - lineHeight * 40) contact.push(run.str);
      else if (near(run.x + textWidth(run.str, bodyFontSize), textRight)) right.push(run.str);
      else if (centred(run)) block.push({ text: run.str, y: run.y });
    }
  }
  // Credit and author lines stand 18 apart; the source starts 30 below them and goes on 12 apart.
  const names: string[] = [];
  const source: string[] = [];
  block.forEach((line, i) => {
    const gap = i === 0 ? 18 : line.y - block[i - 1].y;
    if (source.length > 0 || near(gap, 30, 0.5) || (near(gap, 12, 0.5) && i > 0)) source.push(line.text);
    else names.push(line.text);
  });
  const credit = names.length > 0 && isByLine(names[0]) ? names.shift() : undefined;
  // The revision stands above the draft date; alone, a line with a date is the draft date.
  let revision: string | undefined;
  let draftDate: string | undefined;
  if (right.length >= 2) [revision, draftDate] = right;
  else if (right.length === 1 && /[0-9]/.test(right[0])) draftDate = right[0];
  else revision = right[0];
  return TitlePage.from([
    ['Title', title.join('\n')],
    ['Credit', credit ?? ''],
    ['Author', names.join('\n')],
    ['Source', source.join('\n')],
    ['Draft date', draftDate ?? ''],
    ['Revision', revision ?? ''],
    ['Contact', contact.join('\n')],
  ]);
}

/**
 * The font of the body's bold runs: of the fonts other than the header's,
 * the one that prints the most runs in capitals (headings and scene numbers;
 * the oblique faces of emphasis print mostly mixed case).
 */
function boldFont(pages: readonly (readonly PlacedRun[])[]): string | undefined {
  const runs = pages.flat();
  const normal = runs.find(isHeaderRun)?.font;
  const counts = new Map<string, number>();
  for (const run of runs) {
    if (isHeaderRun(run) || run.font === normal) continue;
    counts.set(run.font, (counts.get(run.font) ?? 0) + (run.str === run.str.toUpperCase() ? 1 : 0));
  }
  let best: string | undefined;
  for (const [font, count] of counts) if (best === undefined || count > counts.get(best)!) best = font;
  return best;
}

/**
 * The script text of a PDF that this program's export wrote, read from its
 * pages' runs; none when the pages are not laid out as the export lays them
 * out (a body page without the header, a run where the layout puts none),
 * so that the caller reads the PDF as any other.
 */
export function ownPdfScriptText(pages: readonly (readonly PlacedRun[])[]): string | undefined {
  if (pages.length === 0) return undefined;
  const hasTitlePage = !isHeaderPage(pages[0]);
  const bodyPages = hasTitlePage ? pages.slice(1) : pages;
  if (bodyPages.length === 0 || !bodyPages.every(isHeaderPage)) return undefined;
  const bold = boldFont(pages);
  const page = hasTitlePage ? titlePageOf(pages[0], bold) : new TitlePage();

  const reader = new ElementReader();
  const elements = reader.elements;
  let cue: string | undefined;
  let lastY = firstBaseline - lineHeight;
  for (let p = 0; p < bodyPages.length; p++) {
    const rows = rowsOf(bodyPages[p]);
    const previousPageEnd = lastY;
    lastY = firstBaseline - lineHeight;
    for (let r = 0; r < rows.length; r++) {
      const row = rows[r];
      const blankBefore = Math.round((row[0].y - lastY) / lineHeight) - 1;
      // A line right below another, or at the top of a page, may go on from the line before.
      const joinable = blankBefore === 0;
      lastY = row[0].y;
      const lastOfPage = r === rows.length - 1;
      if (isColumnRow(row, bold)) {
        // A two-column block: rows up to the next one that is not a column row.
        let end = r;
        const inColumns = (next: readonly PlacedRun[]) => next.every((run) => columnPlace(run) !== undefined);
        while (end + 1 < rows.length && inColumns(rows[end + 1]) && near(rows[end + 1][0].y - rows[end][0].y, lineHeight, 0.5)) end++;
        const sides: { run: PlacedRun; row: number }[][] = [[], []];
        for (let k = r; k <= end; k++) for (const run of rows[k]) sides[columnPlace(run)!.side].push({ run, row: k - r });
        // Column sections open with a blank row in each column; two speeches side by side do not.
        const section = blankBefore >= 2 || (r === 0 && blankBefore >= 1);
        const left = columnElements(sides[0], bold);
        const right = columnElements(sides[1], bold);
        reader.close();
        if (section) {
          elements.push(makeElement('action', columnsStartMarker), ...left, makeElement('action', columnSeparatorMarker), ...right, makeElement('action', columnsEndMarker));
        } else {
          const marked = right.map((e, i) => (e.kind === 'character' && i === right.findIndex((x) => x.kind === 'character') ? makeElement('character', `${e.text} ^`) : e));
          elements.push(...left, ...marked);
        }
        lastY = rows[end][0].y;
        r = end;
        cue = undefined;
        continue;
      }
      const body = row.filter((run) => !isSceneNumberRun(run));
      if (body.length !== 1) return undefined;
      const run = body[0];
      const place = kindAt(run, bold);
      if (place === undefined) return undefined;
      if (place === 'heading') {
        reader.whole('scene-heading', run.str);
        cue = undefined;
      } else if (place === 'centred') {
        reader.whole('action', `> ${run.str.trim()} <`);
        cue = undefined;
      } else if (place === 'transition') {
        reader.whole('transition', run.str);
        cue = undefined;
      } else if (place.kind === 'character') {
        // The cue the layout repeats at the top of a page after "(MORE)" goes on with the speech.
        if (r === 0 && cue !== undefined && run.str === cue + contd) continue;
        reader.whole('character', run.str);
        cue = run.str;
      } else if (place.kind === 'dialogue' && run.str === more && lastOfPage && cue !== undefined) {
        continue;
      } else {
        // A paragraph split by a page break fills its first page to the last
        // line, or leaves exactly two lines for the next; a paragraph that
        // starts the next page any other way is a paragraph of its own.
        const split =
          r > 0 || p === 0 || place.kind !== 'action' || previousPageEnd >= bottomLimit - lineHeight - 0.5 || wrappedRows(rows, bold) === 2;
        reader.line(place.kind, run.str.trimEnd(), place.width, joinable && split, printedLength(run));
        if (place.kind === 'action') cue = undefined;
      }
    }
  }
  reader.close();
  const bodyText = elements.length === 0 ? '' : bodyFromElements(elements);
  const block = formatTitlePage(page);
  if (block === '') return `${bodyText}\n`;
  return bodyText === '' ? `${block}\n` : `${block}\n\n${bodyText}\n`;
}
