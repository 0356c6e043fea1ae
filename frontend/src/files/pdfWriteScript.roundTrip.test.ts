import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describe, expect, it } from 'vitest';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';
import { openScriptFile } from './importScript';
import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import { readPdfText, type PdfLibrary } from './pdfReader';
import { nodeFaceLoader } from './pdfWrite.testing';
import { renderScriptPdf } from './pdfWriteScript';

const now = new Date(2026, 11, 14, 16, 22);
const extractPdf = (bytes: ArrayBuffer) => readPdfText(pdfjs as unknown as PdfLibrary, bytes);

/** A scene that two characters speak in, with a parenthetical and a wrapped speech. */
const scene = (n: number) =>
  [
    `INT. ROOM ${n} - NIGHT`,
    `Rain beats on the window of room ${n}.`,
    'BOB\n(quietly)\nI heard something outside, near the shed, just after the lights went out, and it sounded like someone calling my name.',
    'ALICE\nIt was the wind.',
    n % 3 === 0 ? 'CUT TO:' : 'Alice puts the kettle on.',
  ].join('\n\n');
const scenes = (count: number) => Array.from({ length: count }, (_, i) => scene(i + 1)).join('\n\n');

/**
 * One heading and 21 short paragraphs, which leave the page's last 10 lines
 * to the block that follows, then a second scene and speeches enough for the import to
 * know the cues of BOB and ALICE.
 */
const nearTheFoot = (block: string) =>
  [
    'INT. HALL - DAY',
    ...Array.from({ length: 21 }, (_, i) => `Clock ticks ${i + 1}.`),
    block,
    'ALICE\nDone?',
    'EXT. YARD - DAY',
    'BOB\nDone.',
    'ALICE\nGood.',
    'BOB\nRain.',
  ].join('\n\n');
const words = (count: number, word: string) => Array.from({ length: count }, (_, i) => `${word}${i + 1}`).join(' ');

async function throughPdf(text: string): Promise<string> {
  const bytes = await renderScriptPdf(text, { now, faces: nodeFaceLoader() });
  const file = { name: 'script.pdf', text: async () => '', arrayBuffer: async () => bytes.slice().buffer };
  return (await openScriptFile(file, { extractPdf })).text;
}

const runTexts = (text: string) =>
  layoutPdfPages(text, undefined, 1, pdfDateText(now), true).pages.map((page) => page.runs.map((run) => run.text));

describe('script text to PDF and back through the PDF import', () => {
  it.each([
    ['one page', 2, false],
    ['several pages, headers falling after speeches', 12, true],
  ])('gives a script of %s back with the same element kinds and texts', async (_name, count, severalPages) => {
    const text = scenes(count);
    const pages = runTexts(text);
    expect(pages.length > 1).toBe(severalPages);
    expect(pages.flat()).not.toContain('(MORE)');
    expect(elementsFromBody(await throughPdf(text))).toEqual(elementsFromBody(text));
  });

  it('joins an action paragraph that a page break cut in two', async () => {
    const text = nearTheFoot(`The clock ${words(90, 'tick')} stops.`);
    const pages = runTexts(text);
    expect(pages[1].some((run) => run.startsWith('tick'))).toBe(true);
    expect(elementsFromBody(await throughPdf(text))).toEqual(elementsFromBody(text));
  });

  it("gives a speech split with (MORE) and (CONT'D) back as one speech", async () => {
    const text = nearTheFoot(`BOB\n${words(70, 'word')}`);
    const pages = runTexts(text);
    expect(pages[0]).toContain('(MORE)');
    expect(pages[1]).toContain("BOB (CONT'D)");
    expect(elementsFromBody(await throughPdf(text))).toEqual(elementsFromBody(text));
  });

  it('reads the title page back without the header and page number of the first body page', async () => {
    const titlePage = 'Title: The Last Light\nCredit: Written by\nAuthor: Jane Doe';
    const body = scenes(2);
    const back = await throughPdf(`${titlePage}\n\n${body}`);
    expect(parseTitlePage(back).page.fields).toEqual([
      { key: 'Title', value: 'THE LAST LIGHT' },
      { key: 'Credit', value: 'Written by' },
      { key: 'Author', value: 'Jane Doe' },
    ]);
    expect(elementsFromBody(scriptBody(back))).toEqual(elementsFromBody(body));
  });

  it('gives Polish and Cyrillic lines back as written, in headings, action, cues and dialogue', async () => {
    const text = [
      'INT. KUCHNIA W ŁODZI - NOC',
      'Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig.',
      'ŁUKASZ\n(szeptem)\nGdzie jest żółw?',
      'НАТАША\nСъешь же ещё этих мягких французских булок, да выпей же чаю.',
      'EXT. ДВОР - ДЕНЬ',
      'Ёжик бежит по двору.',
      'ŁUKASZ\nCześć.',
      'НАТАША\nПривет.',
    ].join('\n\n');
    expect(elementsFromBody(await throughPdf(text))).toEqual(elementsFromBody(text));
  });
});
