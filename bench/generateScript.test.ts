import { describe, expect, it } from 'vitest';
import { columnRegions, nonMarkerSlice, strayMarkerIndexes } from '../frontend/src/model/columns';
import { elementKinds } from '../frontend/src/model/elements';
import { elementsFromBody } from '../frontend/src/model/scriptText';
import { parseTitlePage, scriptBody } from '../frontend/src/model/titlePage';
import { generateScript, generateScriptElements } from './generateScript';

const script = generateScript();
const elements = generateScriptElements();

describe('generateScript', () => {
  it('is deterministic for a seed and varies with it', () => {
    expect(generateScript()).toBe(script);
    expect(generateScript({ seed: 7 })).toBe(generateScript({ seed: 7 }));
    expect(generateScript({ seed: 7 })).not.toBe(generateScript({ seed: 8 }));
  });

  it('is feature length by default and scales with the pages asked for', () => {
    const bytes = new TextEncoder().encode(script).length;
    expect(bytes).toBeGreaterThan(180_000);
    expect(bytes).toBeLessThan(320_000);
    expect(script.split('\n').length).toBeGreaterThan(5_000);
    const short = generateScript({ pages: 10 });
    expect(short.length).toBeLessThan(script.length / 10);
    expect(short.length).toBeGreaterThan(script.length / 20);
  });

  it('opens with a title page of known keys and a multi-line contact', () => {
    const { page } = parseTitlePage(script);
    expect(page.title).toBe('Low Tide at Harrow Point');
    expect(page.contact).toBe('Vale & Partners\n14 Quay Street');
    expect(scriptBody(script).startsWith('FADE IN:\n\n')).toBe(true);
  });

  it('reads back as exactly the elements it was written from', () => {
    expect(elementsFromBody(scriptBody(script))).toEqual(elements);
  });

  it('holds every kind of element, character extensions and a forced transition', () => {
    const counts = new Map(elementKinds.map((kind) => [kind, elements.filter((e) => e.kind === kind).length]));
    for (const kind of elementKinds) expect(counts.get(kind), kind).toBeGreaterThan(20);
    expect(elements.some((e) => e.kind === 'character' && / \((V\.O\.|O\.S\.|CONT'D)\)$/.test(e.text))).toBe(true);
    expect(scriptBody(script).endsWith('\n\n> THE END')).toBe(true);
  });

  it('has dual dialogue as complete column sections with a speech on each side', () => {
    const regions = columnRegions(elements);
    expect(regions.length).toBeGreaterThan(40);
    expect(strayMarkerIndexes(elements)).toEqual([]);
    for (const { startIndex, sepIndex, endIndex } of regions) {
      expect(endIndex).toBeLessThan(elements.length);
      for (const side of [nonMarkerSlice(elements, startIndex + 1, sepIndex), nonMarkerSlice(elements, sepIndex + 1, endIndex)]) {
        expect(side.map((e) => e.kind).slice(0, 1)).toEqual(['character']);
        expect(side.at(-1)!.kind).toBe('dialogue');
      }
    }
  });
});
