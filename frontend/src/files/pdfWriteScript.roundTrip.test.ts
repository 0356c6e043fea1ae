import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describe, expect, it } from 'vitest';
import { elementsFromBody } from '../model/scriptText';
import { scriptBody } from '../model/titlePage';
import { openScriptFile } from './importScript';
import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import { readPdfText, type PdfLibrary } from './pdfReader';
import { renderScriptPdf } from './pdfWriteScript';

const now = new Date(2026, 11, 14, 16, 22);
const header = `Rev. 1 \u2014 ${pdfDateText(now)}`;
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

async function throughPdf(text: string): Promise<string> {
  const bytes = await renderScriptPdf(text, { now });
  const file = { name: 'script.pdf', text: async () => '', arrayBuffer: async () => bytes.slice().buffer };
  return (await openScriptFile(file, { extractPdf })).text;
}

/** The script after the trip, and what it should be: the page header left out, the header lines found. */
async function roundTrip(scenes: number) {
  const text = Array.from({ length: scenes }, (_, i) => scene(i + 1)).join('\n\n');
  const layout = layoutPdfPages(text, undefined, 1, pdfDateText(now), true);
  const back = elementsFromBody(scriptBody(await throughPdf(text)));
  return {
    layout,
    headers: back.filter((e) => e.text === header),
    body: back.filter((e) => e.text !== header),
    expected: elementsFromBody(text),
  };
}

describe('script text to PDF and back through the PDF import', () => {
  it('gives a one-page script back with the same element kinds and texts', async () => {
    const { layout, headers, body, expected } = await roundTrip(2);
    expect(layout.pages).toHaveLength(1);
    // The import drops page numbers and continuation marks but not this
    // program's page header, which comes back as one line of action.
    expect(headers).toEqual([{ kind: 'action', text: header }]);
    expect(body).toEqual(expected);
  });

  // Known gap of the PDF import: the page header is not page furniture to it,
  // so the header of a page that follows a speech is read into that speech's
  // dialogue. This expected failure turns into a failure of the
  // suite once the import drops the header; then make it an ordinary test.
  it.fails('gives a script of several pages back with the same element kinds and texts', async () => {
    const { layout, headers, body, expected } = await roundTrip(12);
    expect(layout.pages.length).toBeGreaterThan(1);
    expect(layout.pages.flatMap((page) => page.runs).some((run) => run.text === '(MORE)')).toBe(false);
    expect(headers).toEqual(layout.pages.map(() => ({ kind: 'action', text: header })));
    expect(body).toEqual(expected);
  });
});
