import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { makeElement } from '../model/elements';
import { bodyFromElements } from '../model/scriptText';
import { layoutPdfPages, type PdfLayout, type PdfRun } from './pdfLayout';

const date = 'Dec 14, 2026 4:22 PM';
const layout = (text: string, sceneNumbers = true, title?: string): PdfLayout =>
  layoutPdfPages(text, title, 1, date, sceneNumbers);

/** The 12-point runs of a page as [text, x, baseline]. */
const round = (value: number): number => Math.round(value * 100) / 100;
const body = (runs: readonly PdfRun[]) => runs.filter((r) => r.fontSize === 12).map((r) => [r.text, round(r.x), r.baselineY]);
const texts = (runs: readonly PdfRun[]) => runs.filter((r) => r.fontSize === 12).map((r) => r.text);

/** One filler line of action, as printed. */
const filler = '.'.repeat(59);
const isFiller = (text: unknown) => text === filler;

/** A body that opens with an action of filler lines, so that what follows starts with `left` lines left on page 1. */
const leaving = (left: number, ...rest: string[]): string =>
  [Array<string>(53 - left).fill(filler).join(' '), '', ...rest].join('\n');

/** An action paragraph that wraps to `n` lines of 59 characters. */
const paragraph = (n: number): string => Array.from({ length: n }, (_, i) => String.fromCharCode(97 + i).repeat(59)).join(' ');

describe('layoutPdfPages: pages, header and page numbers', () => {
  it('starts body page 1 with the header and "1." and puts the first line at baseline 72', () => {
    const { pages, pageWidth, pageHeight } = layout('INT. HOUSE - DAY\n\nRain.');
    expect([pageWidth, pageHeight, pages.length]).toEqual([612, 792, 1]);
    const header = `Rev. 1 \u2014 ${date}`;
    const small = pages[0].runs.filter((r) => r.fontSize === 8);
    expect(small.map((r) => [r.text, round(r.x + r.text.length * 4.8), r.baselineY, r.gray, r.bold])).toEqual([
      [header, 576, 48, true, false],
      ['1.', 576, 756, true, false],
    ]);
    expect(body(pages[0].runs)).toEqual([
      ['INT. HOUSE - DAY', 108, 72],
      ['1', 88.8, 72],
      ['1', 552, 72],
      ['Rain.', 108, 96],
    ]);
  });

  it('puts a title page first, without header, and numbers the next page 1', () => {
    const { pages } = layout('Title: Night Run\nAuthor: Ann Lee\n\nINT. HOUSE - DAY');
    expect(pages).toHaveLength(2);
    expect(pages[0].runs.map((r) => r.text)).toEqual(['NIGHT RUN', 'Ann Lee']);
    expect(pages[1].runs.filter((r) => r.baselineY === 756).map((r) => r.text)).toEqual(['1.']);
  });

  it('prints a given title as the title page when the script has none', () => {
    expect(layout('Rain.', true, 'Night Run').pages[0].runs.map((r) => r.text)).toEqual(['NIGHT RUN']);
    expect(layout('Rain.', true, undefined).pages).toHaveLength(1);
  });

  it('continues the header and page numbers on every body page', () => {
    const { pages } = layout(leaving(1, paragraph(3)));
    expect(pages.map((p) => p.runs.filter((r) => r.baselineY === 756).map((r) => r.text))).toEqual([['1.'], ['2.']]);
    expect(pages[1].runs.filter((r) => r.baselineY === 48)).toHaveLength(1);
  });
});

describe('layoutPdfPages: where each kind goes', () => {
  it('places headings, action, cues, parentheticals, dialogue and transitions on their columns', () => {
    const { pages } = layout('INT. HOUSE - DAY\n\nRain falls.\n\nBOB\n(quietly)\nHello there.\n\nCUT TO:');
    expect(body(pages[0].runs)).toEqual([
      ['INT. HOUSE - DAY', 108, 72],
      ['1', 88.8, 72],
      ['1', 552, 72],
      ['Rain falls.', 108, 96],
      ['BOB', 266.4, 120],
      ['(quietly)', 223.2, 132],
      ['Hello there.', 180, 144],
      ['CUT TO:', 540 - 7 * 7.2, 168],
    ]);
    expect(pages[0].runs.filter((r) => r.bold).map((r) => r.text)).toEqual(['INT. HOUSE - DAY', '1', '1']);
  });

  it('numbers scenes by their order, right-aligned to 96 and from 552, without printed numbers', () => {
    const { pages } = layout('INT. A - DAY\n\nEXT. B - DAY\n\n12 INT. HOUSE - NIGHT 12');
    expect(body(pages[0].runs).slice(6)).toEqual([
      ['INT. HOUSE - NIGHT', 108, 120],
      ['3', 88.8, 120],
      ['3', 552, 120],
    ]);
  });

  it('prints a heading Tessaline wrote in its forced form with its own numbers', () => {
    const text = bodyFromElements([makeElement('scene-heading', 'EXT. ROUTE 66'), makeElement('action', 'Dust.')]);
    expect(texts(layout(text, false).pages[0].runs)[0]).toBe('EXT. ROUTE 66');
  });

  it('prints no scene numbers when they are off', () => {
    expect(texts(layout('INT. A - DAY\n\nEXT. B - DAY', false).pages[0].runs)).toEqual(['INT. A - DAY', 'EXT. B - DAY']);
  });

  it('adds one line before a heading, speech or transition that follows text without a blank line', () => {
    const { pages } = layout('Rain.\nINT. HOUSE - DAY');
    expect(body(pages[0].runs)[1]).toEqual(['INT. HOUSE - DAY', 108, 96]);
  });

  it('cuts a 61-character word in action into a 60-character line and the rest', () => {
    expect(body(layout('x'.repeat(61)).pages[0].runs)).toEqual([
      ['x'.repeat(60), 108, 72],
      ['x', 108, 84],
    ]);
  });
});

describe('layoutPdfPages: keep and split rules', () => {
  const paragraphBaselines = (l: PdfLayout) => l.pages.map((p) => p.runs.filter((r) => /^[a-z]/.test(r.text)).map((r) => r.baselineY));
  const unfilled = (runs: readonly PdfRun[]) => body(runs).filter(([text]) => !isFiller(text));

  it.each([
    // name, lines left on page 1, paragraph lines, lines on page 1, lines on page 2
    ['7 lines with 3 left: 3 here, 4 there', 3, 7, 3, 4],
    ['7 lines with 1 left: the whole paragraph moves', 1, 7, 0, 7],
    ['3 lines with 2 left: moves whole rather than leave one', 2, 3, 0, 3],
    ['4 lines with 3 left: 2 here, 2 there', 3, 4, 2, 2],
    ['3 lines with 3 left: fits whole', 3, 3, 3, 0],
  ])('action: %s', (_name, left, lines, here, there) => {
    const [first, second = []] = paragraphBaselines(layout(leaving(left, paragraph(lines))));
    expect(first).toEqual(Array.from({ length: here }, (_, i) => 720 - 12 * left + 12 * i));
    expect(second).toEqual(Array.from({ length: there }, (_, i) => 72 + 12 * i));
  });

  it('starts a heading that would fall on one of the last two lines on the next page', () => {
    for (const [left, moves] of [
      [2, true],
      [3, false],
    ] as const) {
      const { pages } = layout(leaving(left, 'INT. HOUSE - DAY'));
      expect(texts(pages[pages.length - 1].runs)[0]).toBe(moves ? 'INT. HOUSE - DAY' : filler);
    }
  });

  it('moves a heading with the paragraph after it that cannot start on the page', () => {
    const { pages } = layout(leaving(3, 'INT. HOUSE - DAY', '', paragraph(5)));
    expect(texts(pages[0].runs).every(isFiller)).toBe(true);
    expect(body(pages[1].runs).slice(0, 4)).toEqual([
      ['INT. HOUSE - DAY', 108, 72],
      ['1', 88.8, 72],
      ['1', 552, 72],
      ['a'.repeat(59), 108, 96],
    ]);
  });

  it('leaves a heading that was the first thing on its page where it is', () => {
    const tall = Array.from({ length: 30 }, (_, i) => `Line ${i + 1}.`).join('\n\n');
    const { pages } = layout(`INT. HOUSE - DAY\n\n/* COLUMNS */\n${tall}\n/* COLUMN */\nRight.\n/* END COLUMNS */`);
    expect(texts(pages[0].runs)).toEqual(['INT. HOUSE - DAY', '1', '1']);
    expect(body(pages[1].runs).filter(([, , y]) => y === 72)).toEqual([
      ['Line 1.', 108, 72],
      ['Right.', 338.4, 72],
    ]);
  });

  const speech = ['BOB', ...Array.from({ length: 10 }, (_, i) => `Line ${i + 1}.`)];

  it('splits a long speech with "(MORE)" and continues it under "BOB (CONT\'D)"', () => {
    const { pages } = layout(leaving(6, ...speech));
    expect(unfilled(pages[0].runs)).toEqual([
      ['BOB', 266.4, 648],
      ['Line 1.', 180, 660],
      ['Line 2.', 180, 672],
      ['Line 3.', 180, 684],
      ['Line 4.', 180, 696],
      ['(MORE)', 180, 708],
    ]);
    expect(body(pages[1].runs)).toEqual([
      ["BOB (CONT'D)", 266.4, 72],
      ...[5, 6, 7, 8, 9, 10].map((n, i) => [`Line ${n}.`, 180, 84 + 12 * i]),
    ]);
  });

  it.each([
    ['moves a speech whose cue and three lines do not fit', 3, 10, 'BOB'],
    ['leaves a speech that fits whole where it is', 3, 2, filler],
  ])('%s', (_name, left, lines, firstOnLastPage) => {
    const { pages } = layout(leaving(left, 'BOB', ...Array.from({ length: lines }, (_, i) => `Line ${i + 1}.`)));
    expect(texts(pages[pages.length - 1].runs)[0]).toBe(firstOnLastPage);
    expect(pages.flatMap((p) => texts(p.runs))).not.toContain('(MORE)');
  });
});

describe('layoutPdfPages: dual dialogue and column sections', () => {
  const section = (left: string, right: string) => `/* COLUMNS */\n\n${left}\n\n/* COLUMN */\n\n${right}\n\n/* END COLUMNS */`;

  it('prints a "^" speech beside the speech before it, as a column section, without the mark', () => {
    expect(body(layout('Rain.\n\nBOB\nHi.\n\nALICE ^\nHello you.').pages[0].runs).slice(1)).toEqual([
      ['BOB', 108 + 12 * 7.2, 96],
      ['Hi.', 108, 108],
      ['ALICE', 108 + 43 * 7.2, 96],
      ['Hello you.', 108 + 32 * 7.2, 108],
    ]);
  });

  it('lays a column section out on the two sides of the grid from the current line', () => {
    const rows = body(layout(`Rain.\n\n${section('BOB\nHi.', 'ALICE\nHello.')}\n\nAfter.`).pages[0].runs);
    expect(rows).toEqual([
      ['Rain.', 108, 72],
      ['BOB', 108 + 12 * 7.2, 96],
      ['Hi.', 108, 108],
      ['ALICE', 108 + 43 * 7.2, 96],
      ['Hello.', 108 + 32 * 7.2, 108],
      ['After.', 108, 132],
    ]);
  });

  it('moves a column section that fits on a page whole to the next page', () => {
    const { pages } = layout(leaving(2, section('BOB\nHi.\nHow are you?', 'ALICE\nHello.')));
    expect(texts(pages[0].runs).every(isFiller)).toBe(true);
    expect(body(pages[1].runs).map(([text, , y]) => [text, y])).toEqual([
      ['BOB', 72],
      ['Hi.', 84],
      ['How are you?', 96],
      ['ALICE', 72],
      ['Hello.', 84],
    ]);
  });

  it('cuts a column section taller than a page at the same row on both sides', () => {
    const long = Array.from({ length: 60 }, (_, i) => `Line ${i + 1}.`).join('\n');
    const { pages } = layout(`Rain.\n\n${section(`BOB\n${long}`, `ALICE\n${long}`)}`);
    expect(pages).toHaveLength(3);
    expect(texts(pages[0].runs)).toEqual(['Rain.']);
    const lastRow = (page: number, x: number) => Math.max(...pages[page].runs.filter((r) => r.fontSize === 12 && r.x === x).map((r) => r.baselineY));
    expect([lastRow(1, 108), lastRow(1, 338.4)]).toEqual([708, 708]);
    expect(body(pages[2].runs).filter(([, x]) => x === 108)[0]).toEqual(['Line 54.', 108, 72]);
    expect(body(pages[2].runs).filter(([, x]) => x === 338.4)[0]).toEqual(['Line 54.', 338.4, 72]);
  });
});

describe('layoutPdfPages: page invariants over generated scripts', () => {
  const words = (n: number) => Array.from({ length: n }, (_, i) => `word${i}`).join(' ');
  const lines = (n: number) => Array.from({ length: n }, (_, i) => `Line ${i}.`).join('\n');
  const block = fc.oneof(
    fc.nat(99).map((n) => `INT. ROOM ${n} - DAY`),
    fc.integer({ min: 1, max: 120 }).map(words),
    fc.integer({ min: 1, max: 70 }).map((n) => `BOB\n(beat)\n${lines(n)}`),
    fc.tuple(fc.integer({ min: 1, max: 70 }), fc.integer({ min: 1, max: 5 })).map(([a, b]) => `BOB\n${lines(a)}\n\nALICE ^\n${lines(b)}`),
    fc.integer({ min: 0, max: 70 }).map((n) => `/* COLUMNS */\n${lines(n)}\n/* COLUMN */\nRight.\n/* END COLUMNS */`),
    fc.constant('CUT TO:'),
    fc.integer({ min: 1, max: 60 }).map((n) => '\n'.repeat(n)),
  );
  const script = fc.array(block, { minLength: 1, maxLength: 40 }).map((blocks) => ['Rain.', ...blocks].join('\n\n'));

  it('keeps text between the top margin and the bottom limit, numbers pages in order and carries a stranded heading over', () => {
    fc.assert(
      fc.property(script, (text) => {
        const { pages } = layout(text);
        pages.forEach((page, index) => {
          const lines = page.runs.filter((r) => r.fontSize === 12);
          expect(lines.every((r) => r.baselineY >= 72 && r.baselineY <= 708)).toBe(true);
          expect(page.runs.filter((r) => r.baselineY === 756).map((r) => r.text)).toEqual([`${index + 1}.`]);
          // A heading ends a page only when it opens the page, or when the
          // heading placed after it was carried over to open the next one.
          const last = lines[lines.length - 1];
          const next = pages[index + 1]?.runs.find((r) => r.fontSize === 12);
          if (next && last?.bold && last.baselineY > 72) expect(next.bold).toBe(true);
        });
      }),
      { numRuns: 150 },
    );
  });
});
