import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { readPdfRuns, withoutSubsetTag } from './pdfWrite.testing';
import { renderScriptPdf } from './pdfWriteScript';

// The fixture script of every construct, written as a PDF and read back with the PDF library.
const fixture = readFileSync(join(import.meta.dirname, '../../../tests/fixtures/constructs.fountain'), 'utf8');

describe('the PDF of the fixture script', async () => {
  const pages = await readPdfRuns(await renderScriptPdf(fixture, { now: new Date(2026, 11, 14, 16, 22) }));
  const body = pages.slice(1).map((page) => page.runs.filter((run) => run.fontSize === 12));
  const all = body.flat();
  const run = (text: string) => {
    const found = all.find((r) => r.text.trim() === text);
    expect(found, `a run "${text}" among ${all.map((r) => r.text).join(' | ')}`).toBeDefined();
    return found!;
  };

  it('prints no boneyard, notes, sections, synopses or marks', () => {
    const printed = all.map((r) => r.text).join('\n');
    for (const hidden of ['Act One', 'lights go out', 'CELLAR', 'Nobody goes', 'too slow', '/*', '[[', '**', '===', '~', '>', '<', '^', '#12#']) {
      expect(printed).not.toContain(hidden);
    }
    expect(printed).toContain('An *asterisk* stays.');
  });

  it('prints emphasis and lyrics in the bold and oblique faces', () => {
    expect(withoutSubsetTag(run('FADE IN:').font)).toBe('Courier-Bold');
    expect(withoutSubsetTag(run('winding').font)).toBe('Courier-Oblique');
    expect(withoutSubsetTag(run('Nothing').font)).toBe('Courier-BoldOblique');
    expect(withoutSubsetTag(run('Row, row, row your boat').font)).toBe('Courier-Oblique');
    expect(withoutSubsetTag(run('Mara climbs the').font)).toBe('Courier');
    // Closed up where the marks were: the word after "**FADE IN:**" would stand two columns on otherwise.
    expect(run('winding').x).toBeCloseTo(108 + 'Mara climbs the '.length * 7.2, 1);
  });

  it('centres centred text on the page and starts a page at the page break', () => {
    // Centred on the text area (108 to 540) to within half a grid column.
    const end = run('THE END');
    expect(Math.abs(end.x + (7 * 7.2) / 2 - 324)).toBeLessThan(3.61);
    expect(body[0].some((r) => r.text.includes('Row, row'))).toBe(true);
    expect(body[1][0].text).toBe('EXT. SHORE - DAWN');
    expect(body[1][0].baselineY).toBe(72);
  });

  it('prints the scene numbers in both margins, the written one in place of the counted one, and not the mark', () => {
    const numbersBeside = (heading: string) => {
      const { baselineY } = run(heading);
      const page = body.find((runs) => runs.some((r) => r.text === heading))!;
      return page
        .filter((r) => r.baselineY === baselineY && r.text !== heading)
        .map((r) => [r.text, Math.round((r.x + (r.x < 108 ? r.text.length * 7.2 : 0)) * 100) / 100, withoutSubsetTag(r.font)]);
    };
    // Left numbers end at 96, right ones start at 552.
    expect(numbersBeside('INT. LIGHTHOUSE - NIGHT')).toEqual([['1', 96, 'Courier-Bold'], ['1', 552, 'Courier-Bold']]);
    expect(numbersBeside('EXT. SHORE - DAWN')).toEqual([['12', 96, 'Courier-Bold'], ['12', 552, 'Courier-Bold']]);
    expect(all.map((r) => r.text).join('\n')).not.toContain('#');
  });

  it('prints the "^" speech beside the one before it', () => {
    const maras = all.filter((r) => r.text === 'MARA');
    expect(run('KEEPER').baselineY).toBe(maras[maras.length - 1].baselineY);
    expect(run('KEEPER').x).toBeGreaterThan(324);
  });
});
