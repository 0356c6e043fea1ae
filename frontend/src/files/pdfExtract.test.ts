import { describe, expect, it } from 'vitest';
import { documentInfoOf, extractFromPages, pageLines, type PdfTextItem } from './pdfExtract';

/** An item at (x, y) in a 12-point font; width defaults to 7.2 per character. */
function item(str: string, x: number, y: number, extra: Partial<PdfTextItem> = {}): PdfTextItem {
  return { str, transform: [12, 0, 0, 12, x, y], width: str.length * 7.2, dir: 'ltr', hasEOL: false, ...extra };
}

describe('pageLines', () => {
  it.each([
    ['a gap of 20 units becomes one space', [item('HELLO', 100, 700), item('WORLD', 156, 700)], 'HELLO WORLD'],
    ['a kerning gap of 0.5 adds nothing', [item('HEL', 100, 700), item('LO', 122.1, 700)], 'HELLO'],
    ['a run that begins with a space gets no second one', [item('HELLO', 100, 700), item(' WORLD', 156, 700)], 'HELLO WORLD'],
    ['after a run of unknown width no space is added', [item('HELLO', 100, 700, { width: undefined }), item('WORLD', 300, 700)], 'HELLOWORLD'],
    ['a gap of exactly 0.15 x size (1.8) adds nothing', [item('A', 100, 700), item('B', 108.99, 700)], 'AB'],
    ['a bold word printed twice slightly apart is kept once', [item('BOLD', 100, 700), item('BOLD', 100.4, 700)], 'BOLD'],
    ['runs given right to left in a left-to-right line are put in x order', [item('WORLD', 156, 700), item('HELLO', 100, 700)], 'HELLO WORLD'],
    ['in a line with a right-to-left item the given order stays', [item('WORLD', 156, 700, { dir: 'rtl' }), item('HELLO', 100, 700)], 'WORLDHELLO'],
    ['line-break characters inside an item become spaces', [item('A\r\nB\u2028C', 100, 700)], 'A  B C'],
  ])('%s', (_name, items, text) => {
    expect(pageLines(items).map((line) => line.text)).toEqual([text]);
  });

  it('keeps items within 2 units of height on one line and starts a new one beyond', () => {
    const lines = pageLines([item('ONE', 100, 700), item('TWO', 150, 702), item('THREE', 72, 704.5)]);
    expect(lines).toEqual([
      { text: 'ONE TWO', x: 100 },
      { text: 'THREE', x: 72 },
    ]);
  });

  it('ends a line at an end-of-line flag and skips items that carry no text', () => {
    const lines = pageLines([
      item('BOB', 266, 700),
      { transform: [1, 0, 0, 1, 0, 0] },
      item('', 180, 688, { hasEOL: true, width: 0 }),
      item('Hi.', 180, 688),
      item('There.', 208.8, 688, { hasEOL: true }),
      item('Next', 180, 688),
    ]);
    expect(lines).toEqual([
      { text: 'BOB', x: 266 },
      { text: 'Hi. There.', x: 180 },
      { text: 'Next', x: 180 },
    ]);
  });

  it('takes the line x from the first visible run, not from leading spaces', () => {
    expect(pageLines([item('   ', 50, 700), item('TEXT', 108, 700)])).toEqual([{ text: '   TEXT', x: 108 }]);
  });

  it('gives a page without lines one empty line at x 0', () => {
    expect(pageLines([])).toEqual([{ text: '', x: 0 }]);
    expect(pageLines([{ transform: [1, 0, 0, 1, 0, 0] }])).toEqual([{ text: '', x: 0 }]);
  });
});

describe('extractFromPages', () => {
  it('joins the pages without a blank line and keeps one position per line', () => {
    const extract = extractFromPages(
      [[item('INT. HOUSE - DAY', 72, 700), item('BOB', 266, 676)], [], [item('Hello.', 180, 700)]],
      { Title: '  Night Run ', Author: ' ' },
    );
    expect(extract).toEqual({
      text: 'INT. HOUSE - DAY\nBOB\n\nHello.',
      numPages: 3,
      lineXPositions: [72, 266, 0, 180],
      info: { title: 'Night Run' },
    });
  });
});

describe('documentInfoOf', () => {
  it.each([
    [{ Title: 'A', Author: 'B' }, { title: 'A', author: 'B' }],
    [{ Title: '   ', Author: 3 }, {}],
    [null, {}],
    ['Title', {}],
  ])('reads %j as %j', (info, expected) => {
    expect(documentInfoOf(info)).toEqual(expected);
  });
});
