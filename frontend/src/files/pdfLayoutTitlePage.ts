import {
  bodyFontSize,
  bottomLimit,
  lineHeight,
  pageWidth,
  textLeft,
  textRight,
  textWidth,
  titlePageTop,
  type PdfRun,
} from './pdfLayoutGeometry';

/** What the title page prints of a script's title-page fields (missing counts as empty). */
export interface PrintedTitleFields {
  readonly title?: string;
  readonly credit?: string;
  readonly author?: string;
  readonly source?: string;
  readonly contact?: string;
  readonly revision?: string;
  readonly draftDate?: string;
}

const linesOf = (value: string | undefined): string[] => (value ? value.split('\n') : []);

function run(text: string, x: number, baselineY: number, bold = false): PdfRun {
  return { text, x, baselineY, fontSize: bodyFontSize, bold, gray: false };
}

function centred(text: string, baselineY: number, bold = false): PdfRun {
  return run(text, (pageWidth - textWidth(text, bodyFontSize)) / 2, baselineY, bold);
}

/**
 * The runs of the title page: the title in bold capitals, the credit and the
 * author centred from a third of the way down, the source below them, the
 * contact at the bottom left and the revision and draft date at the bottom
 * right. Notes, copyright and other fields are not printed.
 */
export function titlePageRuns(page: PrintedTitleFields): PdfRun[] {
  const runs: PdfRun[] = [];
  let y = titlePageTop;
  for (const line of linesOf(page.title)) {
    runs.push(centred(line.toUpperCase(), y, true));
    y += 18;
  }
  y += 12;
  if (page.credit) {
    runs.push(centred(page.credit, y));
    y += 18;
  }
  for (const line of linesOf(page.author)) {
    runs.push(centred(line, y));
    y += 18;
  }
  if (page.source) {
    y += 12;
    for (const line of linesOf(page.source)) {
      runs.push(centred(line, y));
      y += 12;
    }
  }
  const contact = linesOf(page.contact);
  contact.forEach((line, i) => runs.push(run(line, textLeft, bottomLimit - lineHeight * (contact.length - 1 - i))));
  const dates = [page.revision, page.draftDate].filter((value): value is string => !!value);
  dates.forEach((value, i) =>
    runs.push(run(value, textRight - textWidth(value, bodyFontSize), bottomLimit - lineHeight * (dates.length - 1 - i))),
  );
  return runs;
}
