import { describe, expect, it } from 'vitest';
import { generateScriptElements } from '../../../../bench/generateScript';
import { columnRegions } from '../../model/columns';
import { doc } from '../../model/cursorFixtures';
import type { ScriptElement } from '../../model/elements';
import { elementsFromBody } from '../../model/scriptText';
import { scriptBody } from '../../model/titlePage';
import { normalizeLineBreaks } from '../../model/transitions';
import { corpusFiles, corpusRoot, readCorpusText } from '../../testing/corpus';
import { columnFrames, layoutLines, type LayoutLine } from './gridLayout';
import { paginate, splitAllowance } from './pagination';

/**
 * Lines from compact specs (k a kind letter of `doc`) "k@row" (a first line) or "k+row" (a continuation
 * of the element before); each first line starts a new element.
 */
function lines(...specs: string[]): LayoutLine[] {
  let element = -1;
  return specs.map((spec) => {
    const isFirstLine = spec[1] === '@';
    if (isFirstLine) element++;
    return { element, kind: doc(`${spec[0]}:`)[0].kind, startOffset: 0, text: 'x', isFirstLine, row: Number(spec.slice(2)), indent: 0 };
  });
}

/** Rows r0 … r1 of one action: a first line and continuations. */
function actionRows(from: number, to: number): string[] {
  return Array.from({ length: to - from + 1 }, (_, k) => `a${k === 0 ? '@' : '+'}${from + k}`);
}

const rowsOf = (laid: readonly LayoutLine[]) => laid.map((l) => l.row);

describe('paginate', () => {
  it('gives an empty list one page and no lines', () => {
    expect(paginate([], 54, 4)).toEqual({ lines: [], pageCount: 1, rowsPerPage: 54, pageGapRows: 4, marks: [] });
  });

  it('keeps rows 0 to 53 on one page and starts the second at row 54 + gap', () => {
    const actions = (count: number) => Array.from({ length: count }, (_, row) => `a@${row}`);
    expect(paginate(lines(...actions(54)), 54, 4).pageCount).toBe(1);
    const two = paginate(lines(...actions(55)), 54, 4);
    expect(two.pageCount).toBe(2);
    expect(two.lines[54].row).toBe(58);
  });

  it('puts the first line of the third page at surface row 116 with 4 gap rows', () => {
    const laid = paginate(lines(...actionRows(0, 120)), 54, 4);
    expect(laid.lines[108].row).toBe(116);
    expect(laid.pageCount).toBe(3);
  });

  it('moves a heading on the last row to the next page with its action', () => {
    const laid = paginate(lines(...actionRows(0, 51), 'h@53', 'a@55'), 54, 4);
    expect(rowsOf(laid.lines.slice(51))).toEqual([51, 58, 60]);
  });

  it('moves a speech to the next page at its cue when neither it nor its cue and three lines fit', () => {
    const laid = paginate(lines(...actionRows(0, 50), 'c@52', 'd@53', 'd+54', 'd+55'), 54, 4);
    expect(rowsOf(laid.lines.slice(50))).toEqual([50, 58, 59, 60, 61]);
    expect(laid.marks).toEqual([]);
  });

  it.each([
    // name, first row of the paragraph, its lines, lines left on page 1
    ['7 lines with 3 left: 3 here, 4 there', 51, 7, 3],
    ['7 lines with 1 left: the whole paragraph moves', 53, 7, 0],
    ['3 lines with 2 left: moves whole rather than leave one', 52, 3, 0],
    ['4 lines with 3 left: 2 here, 2 there', 51, 4, 2],
    ['3 lines with 3 left: fits whole', 51, 3, 3],
  ])('breaks an action keeping two lines on each side: %s', (_name, from, count, here) => {
    const laid = paginate(lines('a@0', ...actionRows(from, from + count - 1)), 54, 4);
    const rows = rowsOf(laid.lines.slice(1));
    expect(rows.filter((row) => row < 54)).toEqual(Array.from({ length: here }, (_, k) => from + k));
    expect(rows.filter((row) => row >= 58)).toEqual(Array.from({ length: count - here }, (_, k) => 58 + k));
  });

  it('moves a heading with an action that cannot start under it, but not one that opened its page', () => {
    const carried = paginate(lines(...actionRows(0, 49), 'h@51', ...actionRows(53, 57)), 54, 4);
    expect(rowsOf(carried.lines.slice(49))).toEqual([49, 58, 60, 61, 62, 63, 64]);
    const opening = paginate(lines('h@0', ...actionRows(53, 57)), 54, 4);
    expect(rowsOf(opening.lines)).toEqual([0, 58, 59, 60, 61, 62]);
  });

  it('keeps a transition off the last row of a page unless it opens the page', () => {
    expect(rowsOf(paginate(lines(...actionRows(0, 52), 't@53'), 54, 4).lines.slice(52))).toEqual([52, 58]);
    expect(rowsOf(paginate(lines(...actionRows(0, 50), 't@52'), 54, 4).lines.slice(50))).toEqual([50, 52]);
  });

  it('splits a speech under "(MORE)" and carries it on under its cue with " (CONT\'D)"', () => {
    // A cue and ten lines of dialogue with six rows left on the page: the cue and four lines stay.
    const laid = paginate(lines(...actionRows(0, 46), 'c@48', 'd@49', ...Array.from({ length: 9 }, (_, k) => `d+${50 + k}`)), 54, 4);
    expect(rowsOf(laid.lines.slice(47))).toEqual([48, 49, 50, 51, 52, 59, 60, 61, 62, 63, 64]);
    expect(laid.pageCount).toBe(2);
    expect(laid.marks).toEqual([
      { kind: 'more', row: 53, indent: 10, text: '(MORE)', cueLine: 47 },
      { kind: 'continued', row: 58, indent: 0, text: "x (CONT'D)", cueLine: 47 },
    ]);
  });

  it('carries a speech longer than a page over as many pages as it takes, each under its cue', () => {
    const speech = ['c@0', 'd@1', ...Array.from({ length: 120 }, (_, k) => `d+${k + 2}`)];
    const laid = paginate(lines(...speech), 54, 3);
    // Page 1: the cue and 52 lines, "(MORE)" on row 53; page 2: the cue again, 52 lines, "(MORE)".
    expect([laid.lines[52].row, laid.lines[53].row, laid.lines[104].row, laid.lines[105].row]).toEqual([52, 58, 109, 115]);
    expect(laid.marks.map((mark) => [mark.kind, mark.row])).toEqual([
      ['more', 53],
      ['continued', 57],
      ['more', 110],
      ['continued', 114],
    ]);
    expect(laid.pageCount).toBe(3);
  });

  it('begins a page with its first line on row 0 however many blank rows preceded it', () => {
    const laid = paginate(lines('a@0', 'a@53', 'h@57', 'a@59'), 54, 2.5);
    expect(rowsOf(laid.lines)).toEqual([0, 53, 56.5, 58.5]);
  });

  it('reads rows per page below 1 as 1 and a negative gap as 0', () => {
    const laid = paginate(lines('a@0', 'a@2'), 0, -5);
    expect([laid.rowsPerPage, laid.pageGapRows, ...rowsOf(laid.lines)]).toEqual([1, 0, 0, 1]);
  });
});

describe('paginate with column sections', () => {
  /** 24 one-line actions on rows 0…46, then a section whose sides hold `left` and `right` actions. */
  function script(left: number, right: number) {
    const side = (n: number) => Array.from({ length: n }, (_, k) => `a:${k}`);
    return doc(...Array.from({ length: 24 }, (_, k) => `a:${k}`), 'S', ...side(left), 'C', ...side(right), 'E', 'a:after');
  }

  const ways = [
    ['given the sections', (els: ReturnType<typeof script>) => columnRegions(els)],
    ['reading the sections from the lines', () => undefined],
  ] as const;

  describe.each(ways)('%s', (_name, sectionsOf) => {
    it('moves a section that fits on a page whole to the next page', () => {
      const elements = script(5, 3);
      const laid = paginate(layoutLines(elements), 54, 4, sectionsOf(elements));
      const section = laid.lines.filter((l) => l.element > 24 && l.element < 34);
      expect(section.map((l) => [l.indent, l.row])).toEqual([
        [0, 58],
        [0, 60],
        [0, 62],
        [0, 64],
        [0, 66],
        [32, 58],
        [32, 60],
        [32, 62],
      ]);
      expect(laid.lines.at(-1)!.row).toBe(68);
    });

    it('cuts a section taller than a page at the same row on both sides, never above its page', () => {
      const elements = script(40, 30);
      const laid = paginate(layoutLines(elements), 54, 4, sectionsOf(elements));
      const stride = 58;
      for (const line of laid.lines) expect(line.row % stride).toBeLessThan(54);
      const sides = (page: number) =>
        laid.lines.filter((l) => l.element > 24 && Math.floor(l.row / stride) === page).map((l) => [l.indent, l.row]);
      // The section moves to page 1 as a whole, then both sides run on to page 2 from one cut.
      expect(sides(0)).toEqual([]);
      const cutRow = 2 * stride;
      expect(sides(2).filter(([indent]) => indent === 0)[0]).toEqual([0, cutRow]);
      expect(sides(2).filter(([indent]) => indent === 32)[0]).toEqual([32, cutRow]);
      const frames = columnFrames(elements, laid.lines, 60, stride);
      expect(frames.map((f) => [f.side, f.row, f.rowCount])).toEqual([
        ['left', 58, 53],
        ['right', 58, 53],
        ['left', 116, 25],
        ['right', 116, 25],
      ]);
    });
  });

  it('moves a section with one empty side whole when it is given', () => {
    const elements = script(6, 0);
    const laid = paginate(layoutLines(elements), 54, 4, columnRegions(elements));
    expect(laid.lines.filter((l) => l.element > 24 && l.element < 31).map((l) => l.row)).toEqual([58, 60, 62, 64, 66, 68]);
  });
});

describe('paginating whole scripts', () => {
  const scripts: [string, () => ScriptElement[]][] = [
    ['the generated 150-page script', () => generateScriptElements()],
    ...corpusFiles(/\.fountain$/).map((path): [string, () => ScriptElement[]] => [
      path,
      () => elementsFromBody(scriptBody(normalizeLineBreaks(readCorpusText(path).replace(/^\uFEFF/, '')))),
    ]),
  ];
  if (!corpusRoot) console.log('paginating whole scripts: the corpus scripts are skipped, no corpus folder beside the repository');

  it.each(scripts)('%s: lines stay on their pages, pages start at row 0 (1 under a carried cue), rows within a page and section keep their distances', (_name, read) => {
    const elements = read();
    const laid = layoutLines(elements);
    const gap = 4.4;
    const stride = 54 + gap;
    const paged = paginate(laid, 54, gap, columnRegions(elements));
    const pageOf = (row: number) => Math.floor((row + 1e-9) / stride);
    const pageRow = (row: number) => row - pageOf(row) * stride;
    const firstRows = new Set<number>();
    paged.lines.forEach((line, l) => {
      expect(pageRow(line.row)).toBeGreaterThanOrEqual(-1e-9);
      expect(pageRow(line.row)).toBeLessThan(54);
      if (Math.abs(pageRow(line.row)) < 1e-9) firstRows.add(pageOf(line.row));
      expect({ ...line, row: laid[l].row }).toEqual(laid[l]);
    });
    for (const mark of paged.marks) {
      if (mark.kind === 'continued') firstRows.add(pageOf(mark.row));
      expect(pageRow(mark.row)).toBeLessThan(54);
    }
    expect(firstRows.size).toBe(paged.pageCount);
    // Two lines on one page keep the distance they had in the layout; in a section, across both sides.
    const sectionOf = new Map<number, number>();
    columnRegions(elements).forEach((r, s) => {
      for (let e = r.startIndex + 1; e < r.endIndex; e++) sectionOf.set(e, s);
    });
    const bySection = new Map<number, number[]>();
    paged.lines.forEach((line, l) => {
      const s = sectionOf.get(line.element);
      if (s === undefined) return;
      if (!bySection.has(s)) bySection.set(s, []);
      bySection.get(s)!.push(l);
    });
    const keepsDistance = (a: number, b: number) => {
      if (pageOf(paged.lines[a].row) !== pageOf(paged.lines[b].row)) return;
      expect(paged.lines[b].row - paged.lines[a].row).toBeCloseTo(laid[b].row - laid[a].row, 6);
    };
    for (let l = 1; l < laid.length; l++) keepsDistance(l - 1, l);
    for (const members of bySection.values()) for (const l of members) keepsDistance(members[0], l);
  });
});


describe('splitAllowance', () => {
  it.each([
    // remaining, available, placed here
    [7, 3, 3],
    [7, 1, 0],
    [3, 2, 0],
    [4, 3, 2],
    [5, 5, 5],
    [10, 0, 0],
    [10, -3, 0],
  ])('%i lines with %i available places %i', (remaining, available, here) => {
    expect(splitAllowance(remaining, available)).toBe(here);
  });
});
