// @vitest-environment happy-dom
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describe, expect, it } from 'vitest';
import { generateScript } from '../../../bench/generateScript';
import { createWrapCache, relayoutLines, type LineLayout } from '../editor/layout/gridLayout';
import { pageMetrics } from '../editor/layout/pageMetrics';
import { editorRowsPerPage, lineEdit, repaginate, type Pagination, type PaginationState } from '../editor/layout/pagination';
import { defaultPageLook } from '../editor/lookSettings';
import { columnRegions } from '../model/columns';
import { makeElement, type ScriptElement } from '../model/elements';
import { withoutSceneNumberMark } from '../model/sceneNumbers';
import { bodyFromElements, elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from '../model/titlePage';
import { openScriptFile, type ScriptImportDeps } from './importScript';
import { layoutPdfPages, type PdfLayout, type PdfRun } from './pdfLayout';
import { printedScript } from './printedScript';
import { readPdfText, type PdfLibrary } from './pdfReader';

// Screenplays written by other tools, read from the shared corpus beside the repository.
const corpus = resolve(dirname(fileURLToPath(import.meta.url)), '../../../../shared/corpus');
const present = existsSync(corpus);
if (!present) console.warn(`Printed-page corpus tests skipped: no corpus folder at ${corpus}`);

const deps: ScriptImportDeps = { extractPdf: (bytes) => readPdfText(pdfjs as unknown as PdfLibrary, bytes) };

function corpusFiles(): string[] {
  if (!present) return [];
  return readdirSync(corpus, { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .flatMap((folder) => readdirSync(join(corpus, folder.name)).map((name) => `${folder.name}/${name}`))
    .filter((path) => /\.(fountain|fdx|pdf)$/.test(path))
    .sort();
}

/** The script text a corpus file opens as, which the editor shows and printing is given. */
async function openedText(path: string): Promise<string> {
  const bytes = readFileSync(join(corpus, path));
  const opened = await openScriptFile(
    {
      name: path.slice(path.lastIndexOf('/') + 1),
      text: async () => new TextDecoder('utf-8', { fatal: true }).decode(bytes),
      arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer,
    },
    deps,
  );
  return opened.text;
}

/** The writing surface's pages as the editor makes them: its wrap cache, the look's page gap, lists rewritten in place. */
class SurfacePages {
  private readonly cache = createWrapCache();
  private readonly gapRows = pageMetrics({ ...defaultPageLook, pageGap: 24 }, 9.6).gapRows;
  private layout: LineLayout | undefined;
  private state: PaginationState | undefined;

  constructor(public elements: ScriptElement[]) {
    this.update(elements);
  }

  update(elements: ScriptElement[]): Pagination {
    this.elements = elements;
    this.layout = relayoutLines(this.layout, elements, 60, this.cache, { inPlace: true });
    this.state = repaginate(this.state, this.layout.lines, editorRowsPerPage, this.gapRows, columnRegions(elements), {
      ...lineEdit(this.layout),
      inPlace: true,
    });
    return this.state.pagination;
  }
}

/** Text as compared on paper: its letters and digits in capitals (marks, spaces and punctuation aside). */
const printed = (text: string) => text.toUpperCase().replace(/[^\p{L}\p{N}]/gu, '');
const round = (value: number) => Math.round(value * 100) / 100;

/** Where a line's printing starts: centred text centred by what prints of it, every other line at its first column. */
function printedColumn(text: string, indent: number): number {
  if (!(text.startsWith('>') && text.endsWith('<'))) return indent;
  return Math.floor((60 - text.slice(1, -1).replace(/[*_]/g, '').trim().length) / 2);
}

/** Per page, what each line and mark shows where: "row:column:text", sorted. */
function surfaceSheets(pagination: Pagination): string[][] {
  const stride = pagination.rowsPerPage + pagination.pageGapRows;
  const sheets = Array.from({ length: pagination.pageCount }, (): string[] => []);
  for (const line of [...pagination.lines, ...pagination.marks]) {
    const { row, indent } = line;
    // A heading's "#…#" number prints in the margins, beside the heading rather than in it.
    const text = 'kind' in line && line.kind === 'scene-heading' ? withoutSceneNumberMark(line.text) : line.text;
    if (printed(text) === '') continue;
    const page = Math.floor((row + 1e-9) / stride);
    sheets[page].push(`${round(row - page * stride)}:${printedColumn(text, indent)}:${printed(text)}`);
  }
  return sheets.map((sheet) => sheet.sort());
}

/** The body runs of a page, those that continue one another on a line (a change of style) joined. */
function joinedRuns(runs: readonly PdfRun[]): PdfRun[] {
  const joined: PdfRun[] = [];
  for (const run of runs.filter((r) => r.fontSize === 12)) {
    const last = joined[joined.length - 1];
    if (last && last.baselineY === run.baselineY && Math.abs(last.x + last.text.length * 7.2 - run.x) < 0.01) {
      joined[joined.length - 1] = { ...last, text: last.text + run.text };
    } else joined.push(run);
  }
  return joined;
}

function paperSheets(layout: PdfLayout, hasTitlePage: boolean): string[][] {
  return layout.pages.slice(hasTitlePage ? 1 : 0).map((page) =>
    joinedRuns(page.runs)
      .filter((run) => printed(run.text) !== '')
      .map((run) => `${round((run.baselineY - 72) / 12)}:${round((run.x - 108) / 7.2)}:${printed(run.text)}`)
      .sort(),
  );
}

/** The surface's pages after opening `text`, and the printed pages of the same text, compared sheet by sheet. */
function expectSamePages(text: string, surface = new SurfacePages(printedScript(elementsFromBody(scriptBody(text))).elements)) {
  const paper = layoutPdfPages(text, undefined, 1, 'Dec 14, 2026 4:22 PM', false);
  const hasTitlePage = !parseTitlePage(text).page.isEmpty;
  const pagination = surface.update(surface.elements);
  expect(paper.pages.length - (hasTitlePage ? 1 : 0)).toBe(pagination.pageCount);
  const sheets = surfaceSheets(pagination);
  const papers = paperSheets(paper, hasTitlePage);
  sheets.forEach((sheet, page) => expect({ page, lines: papers[page] }).toEqual({ page, lines: sheet }));
  return pagination;
}

// The surface pages the elements that print as the paper does; what never
// prints (boneyard, notes, sections, synopses) takes rows on the surface alone.
describe('the writing surface pages a script as it prints', () => {
  it('on the generated 150-page script, opened and then typed in', () => {
    const text = generateScript();
    const surface = new SurfacePages(elementsFromBody(scriptBody(text)));
    const opened = expectSamePages(text, surface);
    expect(opened.pageCount).toBeGreaterThan(140);
    expect(opened.marks.length).toBeGreaterThan(0);
    // Speeches lengthened, a long one added and an action removed, each edit paged from the last.
    let elements = surface.elements;
    const title = parseTitlePage(text).page;
    const dialogues = elements.flatMap((element, index) => (element.kind === 'dialogue' ? [index] : []));
    for (const [step, at] of [dialogues[40], dialogues[400], dialogues[900]].entries()) {
      elements = elements.slice();
      elements[at] = makeElement('dialogue', `${elements[at].text} ${'and then it went on and on,'.repeat(6 + step * 9)}`.trimEnd());
      surface.update(elements);
      expectSamePages(withTitlePage(bodyFromElements(elements), title), surface);
    }
    elements = elements.slice();
    elements.splice(dialogues[600] + 1, 0, makeElement('character', 'ANN'), makeElement('dialogue', 'Words. '.repeat(400).trimEnd()));
    elements.splice(elements.findIndex((element, index) => index > dialogues[1200] && element.kind === 'action'), 1);
    surface.update(elements);
    expectSamePages(withTitlePage(bodyFromElements(elements), title), surface);
  });

  describe.skipIf(!present)('on every corpus script', () => {
    it.each(corpusFiles())('%s', async (path) => {
      expectSamePages(await openedText(path));
    });
  });
});
