import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import type { PdfTextExtract } from './pdfExtract';
import { packExtract, unpackExtract } from './pdfExtractPacking';
import type { PlacedRun } from './pdfOwnScript';

// The crossing as the page gets it: structured-cloned, the packed buffers handed over.
const crossed = (extract: PdfTextExtract) => {
  const { packed, transfer } = packExtract(extract);
  return unpackExtract(structuredClone(packed, { transfer }));
};

const run = (str: string, x: number, font = 'g_d0_f1', width: number | undefined = 7.2 * str.length): PlacedRun => ({
  str,
  x,
  y: 72,
  size: 12,
  ...(width !== undefined && { width }),
  font,
});

describe('packing an extract to cross to the page', () => {
  it.each<[string, PdfTextExtract]>([
    [
      'lines with their runs over pages, one empty, fonts shared',
      {
        text: 'EXT. PIER - NIGHT\n\nNORA',
        numPages: 3,
        lineXPositions: [108, 0, 266.4],
        info: { title: 'Night Ferry', author: 'Ann Lee' },
        placedPages: [[run('EXT. PIER - NIGHT', 108)], [], [run('NORA', 266.4, 'g_d0_f2'), run('(quietly)', 223.2)]],
      },
    ],
    [
      'pages left out, no placed runs',
      { text: 'A', numPages: 2, lineXPositions: [72], info: {}, skippedPages: [2] },
    ],
    [
      'texts that are empty, blank, NUL, astral and joined lines; widths missing; odd numbers',
      {
        text: '',
        numPages: 1,
        lineXPositions: [-0, Number.NaN, Number.POSITIVE_INFINITY],
        info: { creator: 'x' },
        placedPages: [[run('', -0), run(' ', 1, 'a', undefined), run('\u0000', Number.NaN), run('🎬é', 1e-300, '', 0), run('a\nb', -1)]],
        skippedPages: [],
      },
    ],
  ])('gives the extract back as it was: %s', (_name, extract) => {
    expect(crossed(extract)).toStrictEqual(extract);
  });

  // The records the reading makes have the ordinary prototype (the crossing's cloning would give them one).
  it('gives any extract back as it was', () => {
    const number = fc.double();
    const placed = fc.record({ str: fc.string({ unit: 'binary' }), x: number, y: number, size: number, width: fc.option(number, { nil: undefined }), font: fc.string() }, { noNullPrototype: true });
    const extract = fc.record(
      {
        text: fc.string({ unit: 'binary' }),
        numPages: fc.nat(),
        lineXPositions: fc.array(number),
        info: fc.record({ title: fc.string(), author: fc.string() }, { requiredKeys: [], noNullPrototype: true }),
        skippedPages: fc.array(fc.nat()),
        placedPages: fc.array(fc.array(placed)),
      },
      { requiredKeys: ['text', 'numPages', 'lineXPositions', 'info'], noNullPrototype: true },
    );
    fc.assert(
      fc.property(extract, (generated) => {
        const withoutGaps = generated.placedPages && {
          placedPages: generated.placedPages.map((runs) => runs.map(({ width, ...rest }) => (width === undefined ? rest : { ...rest, width }))),
        };
        const given = { ...generated, ...withoutGaps } as PdfTextExtract;
        expect(crossed(given)).toStrictEqual(given);
      }),
    );
  });
});
