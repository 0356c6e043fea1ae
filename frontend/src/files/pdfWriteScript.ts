import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import type { FaceFileLoader } from './pdfPackedFaces';
import { unprintableCharacters, writePdfBytes } from './pdfWrite';

/** How a script is printed: the scene-number flag, and the header's revision and moment. */
export interface ScriptPdfOptions {
  /** Scene numbers in both margins; on unless the editor's look turns them off. */
  readonly sceneNumbers?: boolean;
  /** A title page to print when the script has none. */
  readonly title?: string;
  readonly revision?: number;
  /** The moment named in the header; the current one by default. */
  readonly now?: Date;
  /** Reads the packed faces' files, when the text needs them; fetched from the packed front end by default. */
  readonly faces?: FaceFileLoader;
}

function layoutOf(text: string, options: ScriptPdfOptions) {
  const { sceneNumbers = true, title, revision = 1, now = new Date() } = options;
  return layoutPdfPages(text, title, revision, pdfDateText(now), sceneNumbers);
}

/** The PDF of a script text: its layout on Letter pages, written as bytes. */
export async function renderScriptPdf(text: string, options: ScriptPdfOptions = {}): Promise<Uint8Array> {
  return writePdfBytes(layoutOf(text, options), options.faces);
}

/**
 * The characters of a script that its PDF cannot show in any face, each once,
 * in order of first use (none for a script in plain ASCII, which is not laid out).
 */
export async function unprintableScriptCharacters(text: string, options: ScriptPdfOptions = {}): Promise<readonly string[]> {
  if (/^[\x20-\x7e\n\r\t]*$/.test(text)) return [];
  return unprintableCharacters(layoutOf(text, options), options.faces);
}
