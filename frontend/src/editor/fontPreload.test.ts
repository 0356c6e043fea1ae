import { afterEach, describe, expect, test, vi } from 'vitest';
import { firstFamily, preloadEditorFonts } from './fontPreload';
import * as lookSettings from './lookSettings';

afterEach(() => vi.restoreAllMocks());

/** A face set holding `faces` (family, weight, style), noting what is loaded. */
function faceSet(faces: [string, string, string][], failing = false) {
  const asked: string[] = [];
  const set = {
    load: async (font: string) => {
      asked.push(font);
      if (failing) throw new Error('no face');
      return [];
    },
    forEach: (each: (face: FontFace) => void) => {
      for (const [family, weight, style] of faces) {
        const face = { family, weight, style, load: async () => (asked.push(`file ${family} ${weight} ${style}`), face) };
        each(face as unknown as FontFace);
      }
    },
  };
  return { set, asked };
}

describe('preloadEditorFonts', () => {
  test('loads the regular and bold faces of the stored look at its size, every packed file of them', async () => {
    vi.spyOn(lookSettings, 'loadPageLook').mockReturnValue({ ...lookSettings.defaultPageLook, font: "'Special Elite', monospace", size: 18 });
    const { set, asked } = faceSet([
      ['"Special Elite"', '400', 'normal'],
      ['Special Elite', '400', 'normal'],
      ['Special Elite', '400', 'italic'],
      ['Courier Prime', '400', 'normal'],
      ['Special Elite', '300', 'normal'],
    ]);
    await preloadEditorFonts(set);
    expect(asked).toEqual([
      "18px 'Special Elite', monospace",
      "bold 18px 'Special Elite', monospace",
      'file "Special Elite" 400 normal',
      'file Special Elite 400 normal',
    ]);
  });

  test('a face that cannot be loaded leaves nothing to catch', async () => {
    await expect(preloadEditorFonts(faceSet([], true).set)).resolves.toBeUndefined();
    await expect(preloadEditorFonts(undefined)).resolves.toBeUndefined();
  });

  test.each([
    ["'Courier Prime', 'Courier New', monospace", 'Courier Prime'],
    ['"Special Elite"', 'Special Elite'],
    ['ui-monospace, Menlo', 'ui-monospace'],
    ['', ''],
  ])('the first family of %j is %j', (list, family) => expect(firstFamily(list)).toBe(family));
});
