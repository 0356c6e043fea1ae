import { afterEach, describe, expect, test, vi } from 'vitest';
import { preloadEditorFonts } from './fontPreload';
import * as lookSettings from './lookSettings';

afterEach(() => vi.restoreAllMocks());

describe('preloadEditorFonts', () => {
  test('loads the regular and bold faces of the stored look at its size', async () => {
    vi.spyOn(lookSettings, 'loadPageLook').mockReturnValue({ ...lookSettings.defaultPageLook, font: "'Special Elite', monospace", size: 18 });
    const asked: string[] = [];
    await preloadEditorFonts({ load: async (font: string) => (asked.push(font), []) });
    expect(asked).toEqual(["18px 'Special Elite', monospace", "bold 18px 'Special Elite', monospace"]);
  });

  test('a face that cannot be loaded leaves nothing to catch', async () => {
    await expect(preloadEditorFonts({ load: () => Promise.reject(new Error('no face')) })).resolves.toBeUndefined();
    await expect(preloadEditorFonts(undefined)).resolves.toBeUndefined();
  });
});
