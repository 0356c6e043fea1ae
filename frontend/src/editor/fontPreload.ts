import { loadPageLook } from './lookSettings';

/** The first family named in a CSS font list, unquoted. */
export function firstFamily(fontList: string): string {
  return (fontList.split(',')[0] ?? '').trim().replace(/^(["'])(.*)\1$/, '$2');
}

/** What the preload uses of the page's face set. */
export interface EditorFaceSet {
  load(font: string): Promise<unknown>;
  forEach(each: (face: FontFace) => void): void;
}

/**
 * Loads the faces of the stored look's font (regular and bold) ahead of the
 * first script, while the program is idle, so that opening a script neither
 * waits for the font to be decoded nor shows its lines in a fallback first.
 * A family packed as several files without character ranges (one per script)
 * has every file of those faces loaded: asked for a font, the web view loads
 * only the first file it consults, and would fetch the others only as it
 * draws the letters they hold.
 */
export function preloadEditorFonts(
  fonts: EditorFaceSet | undefined = globalThis.document?.fonts,
): Promise<void> {
  if (!fonts) return Promise.resolve();
  const { font, size } = loadPageLook();
  const family = firstFamily(font);
  const files: Promise<unknown>[] = [fonts.load(`${size}px ${font}`), fonts.load(`bold ${size}px ${font}`)];
  fonts.forEach((face) => {
    if (firstFamily(face.family) === family && face.style === 'normal' && ['400', '700', 'normal', 'bold'].includes(face.weight)) {
      files.push(face.load());
    }
  });
  return Promise.all(files).then(
    () => undefined,
    // A face that cannot be loaded is loaded, or fallen back from, when a script needs it.
    () => undefined,
  );
}
