import { loadPageLook } from './lookSettings';

/**
 * Loads the faces of the stored look's font (regular and bold) ahead of the
 * first script, while the program is idle, so that opening a script neither
 * waits for the font to be decoded nor shows its lines in a fallback first.
 */
export function preloadEditorFonts(fonts: Pick<FontFaceSet, 'load'> | undefined = globalThis.document?.fonts): Promise<void> {
  if (!fonts) return Promise.resolve();
  const { font, size } = loadPageLook();
  return Promise.all([fonts.load(`${size}px ${font}`), fonts.load(`bold ${size}px ${font}`)]).then(
    () => undefined,
    // A face that cannot be loaded is loaded, or fallen back from, when a script needs it.
    () => undefined,
  );
}
