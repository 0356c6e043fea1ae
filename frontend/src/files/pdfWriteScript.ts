import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import { writePdfBytes } from './pdfWrite';

/** How a script is printed: the scene-number flag, and the header's revision and moment. */
export interface ScriptPdfOptions {
  /** Scene numbers in both margins; on unless the editor's look turns them off. */
  readonly sceneNumbers?: boolean;
  /** A title page to print when the script has none. */
  readonly title?: string;
  readonly revision?: number;
  /** The moment named in the header; the current one by default. */
  readonly now?: Date;
}

/** The PDF of a script text: its layout on Letter pages, written as bytes. */
export async function renderScriptPdf(text: string, options: ScriptPdfOptions = {}): Promise<Uint8Array> {
  const { sceneNumbers = true, title, revision = 1, now = new Date() } = options;
  return writePdfBytes(layoutPdfPages(text, title, revision, pdfDateText(now), sceneNumbers));
}
