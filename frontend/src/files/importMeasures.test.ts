import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { importMeasureNames } from './importMeasures';
import { openScriptFile, type ScriptFileSource, type ScriptImportDeps } from './importScript';
import type { PdfTextExtract } from './pdfExtract';

const scene = ['INT. HOUSE - DAY', '', 'Bob sits.', '', 'BOB', 'Hello.', '', 'They wait.'].join('\n');

const file = (name: string): ScriptFileSource => ({
  name,
  text: async () => scene,
  arrayBuffer: async () => new ArrayBuffer(4),
});

const pdfDeps = (extract: () => Promise<Partial<PdfTextExtract>>): ScriptImportDeps => ({
  extractPdf: async () => ({ text: '', numPages: 1, lineXPositions: [], info: {}, ...(await extract()) }),
});

const pdfText = { text: scene, lineXPositions: scene.split('\n').map(() => 108) };

const measured = () => performance.getEntriesByType('measure').map((entry) => entry.name);

describe('the import measures', () => {
  beforeEach(() => performance.clearMeasures());
  afterEach(() => performance.clearMeasures());

  it.each([
    ['a PDF', 'draft.pdf', [importMeasureNames.fileRead, importMeasureNames.pdfExtraction, importMeasureNames.pdfClassification]],
    ['a Fountain file', 'draft.fountain', [importMeasureNames.fileRead, importMeasureNames.text]],
  ])('opening %s leaves its steps as measures, in order', async (_kind, name, steps) => {
    await openScriptFile(file(name), pdfDeps(async () => pdfText));
    expect(measured()).toEqual(steps);
  });

  it('a failed extraction still leaves its measure and keeps its failure', async () => {
    const failing = pdfDeps(async () => {
      throw new Error('damaged');
    });
    await expect(openScriptFile(file('draft.pdf'), failing)).rejects.toThrow('damaged');
    expect(measured()).toEqual([importMeasureNames.fileRead, importMeasureNames.pdfExtraction]);
  });

  it.each([
    ['has no measures', undefined],
    [
      'refuses measures by time stamps',
      () => {
        throw new TypeError('unsupported');
      },
    ],
  ])('where the page %s, the import answers the same script', async (_case, replacement) => {
    const expected = await openScriptFile(file('draft.pdf'), pdfDeps(async () => pdfText));
    // Shadows the engine's own method for this case only.
    Object.defineProperty(performance, 'measure', { value: replacement, configurable: true, writable: true });
    try {
      expect(await openScriptFile(file('draft.pdf'), pdfDeps(async () => pdfText))).toEqual(expected);
    } finally {
      Reflect.deleteProperty(performance, 'measure');
    }
    expect(typeof performance.measure).toBe('function');
  });
});
