import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { generateScriptElements } from '../../../../bench/generateScript';
import { columnRegions } from '../../model/columns';
import { doc } from '../../model/cursorFixtures';
import type { ScriptElement } from '../../model/elements';
import { elementsFromBody } from '../../model/scriptText';
import { scriptBody } from '../../model/titlePage';
import { normalizeLineBreaks } from '../../model/transitions';
import { columnFrames, layoutLines, type LayoutLine } from './gridLayout';
import { isPageBreakAllowed, paginate } from './pagination';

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

describe('isPageBreakAllowed', () => {
  const laid = lines('a@0', 'a+1', 'h@3', 'a@5', 'c@7', 'd@8', 'd+9', 'p@10', 'a@12', 'c@14', 'd@15');
  it.each([
    [0, false, 'the first line'],
    [1, true, 'inside an action'],
    [2, true, 'before a heading'],
    [3, false, 'right after a heading'],
    [4, true, 'before a cue'],
    [5, false, 'dialogue after its cue'],
    [6, false, 'inside a dialogue'],
    [7, false, 'parenthetical inside a speech'],
    [8, true, 'action after a speech'],
    [11, false, 'past the end'],
  ])('line %i: %s (%s)', (index, allowed) => {
    expect(isPageBreakAllowed(laid, index)).toBe(allowed);
  });
});

describe('paginate', () => {
  it('gives an empty list one page and no lines', () => {
    expect(paginate([], 54, 4)).toEqual({ lines: [], pageCount: 1, rowsPerPage: 54, pageGapRows: 4 });
  });

  it('keeps rows 0 to 53 on one page and starts the second at row 54 + gap', () => {
    expect(paginate(lines(...actionRows(0, 53)), 54, 4).pageCount).toBe(1);
    const two = paginate(lines(...actionRows(0, 54)), 54, 4);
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

  it('starts the next page at the cue of a speech that crosses the foot', () => {
    const laid = paginate(lines(...actionRows(0, 50), 'c@52', 'd@53', 'd+54', 'd+55'), 54, 4);
    expect(rowsOf(laid.lines.slice(50))).toEqual([50, 58, 59, 60, 61]);
  });

  it('breaks an action paragraph at its first line that does not fit', () => {
    const laid = paginate(lines('a@0', ...actionRows(50, 57)), 54, 4);
    expect(rowsOf(laid.lines)).toEqual([0, 50, 51, 52, 53, 58, 59, 60, 61]);
  });

  it('forces a break inside a dialogue longer than a page', () => {
    const speech = ['c@0', 'd@1', ...Array.from({ length: 60 }, (_, k) => `d+${k + 2}`)];
    const laid = paginate(lines(...speech), 54, 3);
    expect(laid.lines[54].row).toBe(57);
    expect(laid.lines[53].row).toBe(53);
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
  const corpus = [join(process.cwd(), '..', 'shared', 'corpus'), join(process.cwd(), '..', '..', 'shared', 'corpus')].find(existsSync);
  const fountainFiles = (folder: string): string[] =>
    readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) return fountainFiles(path);
      return entry.name.endsWith('.fountain') ? [path] : [];
    });
  const scripts: [string, () => ScriptElement[]][] = [
    ['the generated 150-page script', () => generateScriptElements()],
    ...(corpus ? fountainFiles(corpus) : []).map((path): [string, () => ScriptElement[]] => [
      path.slice(corpus!.length + 1),
      () => elementsFromBody(scriptBody(normalizeLineBreaks(readFileSync(path, 'utf8').replace(/^\uFEFF/, '')))),
    ]),
  ];

  it.each(scripts)('%s: lines stay on their pages, pages start at row 0, rows within a page and section keep their distances', (_name, read) => {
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
