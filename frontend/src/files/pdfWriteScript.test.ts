import { describe, expect, it } from 'vitest';
import { normalizeLineBreaks } from '../model/transitions';
import { describeCorpus, readCorpusText } from '../testing/corpus';
import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import { nodeFaceLoader, printedForm, readPdfRuns, withoutSubsetTag } from './pdfWrite.testing';
import { renderScriptPdf } from './pdfWriteScript';

/** A corpus script with its line breaks made "\n", as opening a file does. */
const corpus = (path: string) => normalizeLineBreaks(readCorpusText(path));
const corpusScripts = ['afterwriting/test.fountain', 'afterwriting/client.fountain', 'afterwriting/cyrillic.fountain'];

// Our own scripts with the shapes that move runs: dual dialogue, a speech long enough to break
// across a page with (MORE) and (CONT'D), words longer than their line, a title page, Cyrillic.
const filler = Array.from({ length: 21 }, (_, i) => `The rain keeps on, beat ${i + 1}.`).join('\n\n');
const longSpeech = Array.from({ length: 14 }, (_, i) => `I keep talking through the night, sentence ${i + 1} of a long speech.`).join(' ');
const ownScripts: [string, string][] = [
  [
    'a script with dual dialogue, a long speech and over-long lines',
    `INT. HOUSE - DAY\n\n${filler}\n\nBOB\n(quietly)\n${longSpeech}\n\nALICE\nNo.\n\nBOB ^\nYes.\n\n` +
      `Supercalifragilisticexpialidocious-and-then-some-more-letters-than-any-line-can-hold.\n\nCUT TO:`,
  ],
  ['a script with a title page', 'Title: The Last Light\nCredit: written by\nAuthor: Jane Doe\nDraft date: 1 May 2026\nContact:\n   12 Long Road\n\nEXT. FIELD - NIGHT\n\nStars.'],
  ['a script in Cyrillic with a title page', 'Title: Последний свет\nAuthor: Анна\n\nИНТ. ДОМ - ДЕНЬ\n\nИДЁТ ДОЖДЬ.\n\nБОРИС\nПривет.'],
  ['a script with characters no face has', 'INT. 漢字 - DAY\n\nA clapper 🎬 snaps.\n\nBORIS\nПривет.'],
];
const now = new Date(2026, 11, 14, 16, 22);
const round = (value: number): number => Math.round(value * 100) / 100;

/**
 * The part of a run that a reader of the page finds: without spaces at its
 * ends (the start moved past the leading ones) and cut at the paper's edge.
 */
function visible<R extends { text: string; x: number; fontSize: number }>(run: R): R {
  const advance = run.fontSize * 0.6;
  const lead = run.text.length - run.text.trimStart().length;
  const x = run.x + lead * advance;
  const inside = Math.floor((612 - x) / advance) - 1;
  return { ...run, x: round(x), text: run.text.trim().slice(0, inside) };
}

/** The face part of a font's name: "-Bold", "-Oblique", "-BoldOblique" (the packed faces say "Italic"). */
function faceSuffix(embedded: boolean, run: { bold: boolean; oblique?: boolean }): string {
  const slant = run.oblique ? (embedded ? 'Italic' : 'Oblique') : '';
  return run.bold || slant ? `-${run.bold ? 'Bold' : ''}${slant}` : '';
}

/** Runs that continue one another on a baseline in one font (an underline starting or ending), joined as the reader joins them. */
function joinedAsRead<R extends { text: string; x: number; baselineY: number; fontSize: number; font: string }>(runs: readonly R[]): R[] {
  const joined: R[] = [];
  for (const run of runs) {
    const last = joined[joined.length - 1];
    if (last && last.baselineY === run.baselineY && last.font === run.font && Math.abs(last.x + last.text.length * last.fontSize * 0.6 - run.x) < 0.5) {
      joined[joined.length - 1] = { ...last, text: last.text + run.text };
    } else joined.push(run);
  }
  return joined;
}

/** Writes `text` and checks every run of every page against the layout that placed it. */
async function writesEveryRunWhereTheLayoutPutIt(text: string): Promise<void> {
  const layout = layoutPdfPages(text, undefined, 1, pdfDateText(now), true);
  const faces = nodeFaceLoader();
  const { embedded, shown } = await printedForm(layout, faces);
  const pages = await readPdfRuns(await renderScriptPdf(text, { now, faces }));
  const expected = layout.pages.map((page) =>
    page.runs.map((run) => ({
      text: shown(run.text),
      x: run.x,
      baselineY: run.baselineY,
      fontSize: run.fontSize,
      font: `${embedded ? 'CourierPrime' : 'Courier'}${faceSuffix(embedded, run)}`,
      color: run.gray ? [120, 120, 120] : [0, 0, 0],
    })),
  );
  const written = pages.map((page) => page.runs.map((run) => visible({ ...run, font: withoutSubsetTag(run.font) })));
  expect(written).toEqual(expected.map((runs) => joinedAsRead(runs).map(visible).filter((run) => run.text)));
  expect(pages.every((page) => page.width === 612 && page.height === 792)).toBe(true);
}

describeCorpus('renderScriptPdf over corpus scripts', () => {
  it.each(corpusScripts)('writes %s with every run where the layout put it', (path) => writesEveryRunWhereTheLayoutPutIt(corpus(path)));
});

describe('renderScriptPdf', () => {
  it.each(ownScripts)('writes %s with every run where the layout put it', (_name, text) => writesEveryRunWhereTheLayoutPutIt(text));

  it('prints the header date of `now` and leaves scene numbers out when asked', async () => {
    const [page] = await readPdfRuns(await renderScriptPdf('INT. HOUSE - DAY\n\nRain.', { now, sceneNumbers: false }));
    expect(page.runs.map((run) => run.text)).toEqual(['Rev. 1 \u2014 Dec 14, 2026 4:22 PM', '1.', 'INT. HOUSE - DAY', 'Rain.']);
  });
});
