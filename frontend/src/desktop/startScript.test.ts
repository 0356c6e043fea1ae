import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, test } from 'vitest';
import { preloadEditorFonts } from '../editor/fontPreload';
import { defaultPageLook, editorFonts, pageLookStorageKey } from '../editor/lookSettings';

// The page's start script, public/start.js, run over stand-ins for what it touches.
const startScript = readFileSync(new URL('../../public/start.js', import.meta.url), 'utf8');

/** The faces of the packed fonts as the page's face set lists them. */
const packedFaces: [string, string, string][] = [
  ['Courier Prime', '400', 'normal'],
  ['Courier Prime', '700', 'normal'],
  ['Courier Prime', '400', 'italic'],
  ['Courier Prime', '400', 'normal'],
  ['"Special Elite"', '400', 'normal'],
  ['Special Elite', '300', 'normal'],
];

function storeHolding(look: string | undefined) {
  const items = new Map<string, string>(look === undefined ? [] : [[pageLookStorageKey, look]]);
  return { getItem: (key: string) => items.get(key) ?? null, setItem: () => {}, removeItem: () => {} };
}

/** Runs the start script; answers the faces whose files it loaded and the scripts it added. */
function runStart(look: string | undefined, opensWaiting: boolean) {
  const loaded: string[] = [];
  const added: string[] = [];
  const attributes: Record<string, string> = {
    'data-entry': '/assets/index.js',
    'data-look-key': pageLookStorageKey,
    'data-script-font': defaultPageLook.font,
  };
  const document = {
    currentScript: { getAttribute: (name: string) => attributes[name] ?? null },
    createElement: () => ({}),
    head: { appendChild: (script: { src: string }) => added.push(script.src) },
    fonts: {
      forEach(each: (face: unknown) => void) {
        packedFaces.forEach(([family, weight, style], i) =>
          each({ family, weight, style, load: () => (loaded.push(`${i} ${family} ${weight} ${style}`), Promise.resolve()) }),
        );
      },
    },
  };
  const window = { __TESSALINE__: { opensWaiting } };
  const run = new Function('document', 'window', 'localStorage', 'setTimeout', 'requestAnimationFrame', 'MessageChannel', startScript);
  run(document, window, storeHolding(look), () => {}, () => {}, class {});
  return { loaded, added };
}

/** The faces whose files the page itself loads for the same stored look. */
async function facesThePageLoads(look: string | undefined): Promise<string[]> {
  const loaded: string[] = [];
  const saved = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
  Object.defineProperty(globalThis, 'localStorage', { value: storeHolding(look), configurable: true });
  try {
    await preloadEditorFonts({
      load: async () => [],
      forEach: (each) =>
        packedFaces.forEach(([family, weight, style], i) =>
          each({ family, weight, style, load: async () => loaded.push(`${i} ${family} ${weight} ${style}`) } as unknown as FontFace),
        ),
    });
  } finally {
    if (saved) Object.defineProperty(globalThis, 'localStorage', saved);
    else delete (globalThis as { localStorage?: unknown }).localStorage;
  }
  return loaded;
}

afterEach(() => {
  delete (globalThis as { localStorage?: unknown }).localStorage;
});

describe('the page start with files to open', () => {
  test.each([
    ['no stored look', undefined, ['0 Courier Prime 400 normal', '1 Courier Prime 700 normal', '3 Courier Prime 400 normal']],
    ['a stored look with another font', JSON.stringify({ font: editorFonts[2].id }), ['4 "Special Elite" 400 normal']],
    ['a stored look with an empty font', JSON.stringify({ font: ' ' }), ['0 Courier Prime 400 normal', '1 Courier Prime 700 normal', '3 Courier Prime 400 normal']],
    ['an unreadable stored look', '{"font":', ['0 Courier Prime 400 normal', '1 Courier Prime 700 normal', '3 Courier Prime 400 normal']],
    ['a font without packed faces', JSON.stringify({ font: editorFonts[3].id }), []],
  ])('with %s loads the faces the page loads before it draws a script, then asks for the entry', async (_, look, faces) => {
    const { loaded, added } = runStart(look, true);
    expect(loaded).toEqual(faces);
    expect(loaded).toEqual(await facesThePageLoads(look));
    expect(added).toEqual(['/assets/index.js']);
  });

  test('without files to open loads no face and waits for the first paint to ask for the entry', () => {
    expect(runStart(undefined, false)).toEqual({ loaded: [], added: [] });
  });
});
