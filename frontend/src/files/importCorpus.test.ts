// @vitest-environment happy-dom
import { expect, it } from 'vitest';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { elementsFromBody } from '../model/scriptText';
import { scriptBody } from '../model/titlePage';
import { corpusFiles as corpusFilesMatching, describeCorpus, readCorpusBytes } from '../testing/corpus';
import { openScriptFile, type ScriptImportDeps } from './importScript';
import { readPdfText, type PdfLibrary } from './pdfReader';

// Screenplays written by other tools, read from the shared corpus (never copied into the
// repository).
const deps: ScriptImportDeps = { extractPdf: (bytes) => readPdfText(pdfjs as unknown as PdfLibrary, bytes) };

const corpusFiles = (): string[] => corpusFilesMatching(/\.(fountain|fdx|pdf)$/);

async function open(path: string) {
  const bytes = readCorpusBytes(path);
  return openScriptFile(
    {
      name: path.slice(path.lastIndexOf('/') + 1),
      text: async () => new TextDecoder('utf-8', { fatal: true }).decode(bytes),
      arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer,
    },
    deps,
  );
}

/** The body's elements as kind and text; a dual cue's mark is compared without the spaces before it. */
async function bodyElements(path: string): Promise<string[]> {
  const { text } = await open(path);
  return elementsFromBody(scriptBody(text)).map(({ kind, text: line }) =>
    `${kind}: ${kind === 'character' ? line.replace(/\s*\^$/, ' ^') : line}`,
  );
}

// Siblings that honestly cannot match their Fountain source, and why.
const firstLineCue =
  'the Fountain text opens with a cue on its very first line, which the text form reads as action, while the FDX paragraph types say it is a cue';
const exceptions: Record<string, string> = {
  'screenplain/dialogue.fdx': firstLineCue,
  'screenplain/dialogue-with-blank-line.fdx': firstLineCue,
  'screenplain/dual-dialogue.fdx': firstLineCue,
  'screenplain/parenthetical.fdx': firstLineCue,
  'screenplain/dual-dialogue.pdf':
    'a PDF carries no dual-dialogue mark, and each name is a cue only once, which the position reading does not take as a cue',
  'screenplain/extended-characters.pdf':
    'the PDF prints its non-Latin lines with missing glyphs (glyph 0), so their text is not in the file',
  'screenplain/scene-numbers.pdf':
    'a PDF prints scene numbers in the margins, which its reading splits off the headings instead of keeping them as the "#…#" marks of the Fountain text',
  'screenplain/title-page.pdf':
    'its title page has no by-line and the document information title "(anonymous)" matches no line, so no title page is detected and its lines stay in the body',
};

describeCorpus('corpus files', () => {
  it.each(corpusFiles())('opens %s without error', async (path) => {
    const opened = await open(path);
    expect(typeof opened.text).toBe('string');
    expect(elementsFromBody(scriptBody(opened.text)).length).toBeGreaterThan(0);
    if (path.endsWith('.pdf')) expect(opened.pageCount).toBeGreaterThan(0);
  });

  const siblings = corpusFiles().filter(
    (path) => path.startsWith('screenplain/') && /\.(fdx|pdf)$/.test(path) && corpusFiles().includes(path.replace(/\.\w+$/, '.fountain')),
  );

  it.each(siblings.filter((path) => !(path in exceptions)))(
    '%s gives the elements of its Fountain sibling',
    async (path) => {
      expect(await bodyElements(path)).toEqual(await bodyElements(path.replace(/\.\w+$/, '.fountain')));
    },
  );

  it.each(Object.entries(exceptions).filter(([path]) => siblings.includes(path)))(
    '%s differs from its Fountain sibling for a known reason: %s',
    async (path) => {
      expect(await bodyElements(path)).not.toEqual(await bodyElements(path.replace(/\.\w+$/, '.fountain')));
    },
  );
});
