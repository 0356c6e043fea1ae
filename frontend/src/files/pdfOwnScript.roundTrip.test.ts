import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describe, expect, it } from 'vitest';
import { generateScript } from '../../../bench/generateScript';
import { isUpperCaseKind } from '../model/elements';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';
import { normalizeLineBreaks } from '../model/transitions';
import { openScriptFile } from './importScript';
import { readPdfText, type PdfLibrary } from './pdfReader';
import { layoutPdfPages } from './pdfLayout';
import { pdfDateText } from './pdfLayoutGeometry';
import { nodeFaceLoader, printedForm } from './pdfWrite.testing';
import { printedScript, printMark } from './printedScript';
import { renderScriptPdf } from './pdfWriteScript';

const now = new Date(2026, 11, 14, 16, 22);
const extractPdf = (bytes: ArrayBuffer) => readPdfText(pdfjs as unknown as PdfLibrary, bytes);
const faces = nodeFaceLoader();

async function throughPdf(text: string): Promise<string> {
  const bytes = await renderScriptPdf(text, { now, faces });
  const file = { name: 'script.pdf', text: async () => '', arrayBuffer: async () => bytes.slice().buffer };
  return (await openScriptFile(file, { extractPdf })).text;
}

/**
 * The elements that print, as printed: no boneyard, notes, sections,
 * synopses or page breaks, emphasis without its marks, centred text with
 * "> " and " <" around it as it reads back.
 */
function printedLines(text: string) {
  const printed = printedScript(elementsFromBody(scriptBody(text)));
  const lines = printed.elements.flatMap((element, e) => {
    if (printed.constructs[e] === 'page-break') return [];
    const styles = printed.styles[e];
    let shown = '';
    for (let u = 0; u < element.text.length; u++) if (!(styles[u] & printMark)) shown += element.text[u];
    shown = shown.trim();
    return [{ kind: element.kind, text: printed.constructs[e] === 'centred' ? `> ${shown} <` : shown }];
  });
  // A script that prints nothing reads back as the empty script.
  return lines.length > 0 ? lines : [{ kind: 'scene-heading' as const, text: '' }];
}

/**
 * What a page prints of a script: every element with its kind, its text as
 * the fonts show it (characters no face has a glyph for as the substitute) with
 * runs of spaces as one (wrapping keeps no more), headings, cues and
 * transitions in capitals, a cue without a dual mark; and the
 * title-page fields the page shows, the title in capitals.
 */
async function printed(text: string) {
  const { shown: shownAs } = await printedForm(layoutPdfPages(text, undefined, 1, pdfDateText(now), true), faces);
  const page = parseTitlePage(text).page;
  const shown: [string, string | undefined][] = [
    ['Title', page.title?.toUpperCase()],
    ['Credit', page.credit],
    ['Author', page.author],
    ['Source', page.source],
    ['Draft date', page.draftDate],
    ['Revision', page.revision],
    ['Contact', page.contact],
  ];
  return {
    titlePage: shown.filter(([, value]) => value).map(([key, value]) => `${key}: ${shownAs(value!)}`),
    elements: printedLines(text).map(({ kind, text: line }) => {
      let shownText = shownAs(line).replace(/[ \t]+/g, ' ');
      if (isUpperCaseKind(kind)) shownText = shownText.toUpperCase();
      // A cue marked "^" prints as a cue.
      if (kind === 'character') shownText = shownText.replace(/\s*\^$/, '');
      return `${kind}: ${shownText}`;
    }),
  };
}

const corpusRoot = join(import.meta.dirname, '../../../../shared/corpus');
function corpusScripts(): [string, string][] {
  if (!existsSync(corpusRoot)) {
    console.log('PDF round trip over the corpus skipped: ../shared/corpus is absent');
    return [];
  }
  const found: string[] = [];
  const walk = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith('.fountain')) found.push(path);
    }
  };
  walk(corpusRoot);
  // As a file opens: its line breaks made plain.
  return found.sort().map((path) => [relative(corpusRoot, path), normalizeLineBreaks(readFileSync(path, 'utf8'))]);
}

const fixtures: [string, string][] = [
  [
    'a title page and the kinds a bare line would lose',
    'Title: The Last Light\nCredit: Written by\nAuthor: Jane Doe\nSource: Based on the novel\n   by Ann Lee\n' +
      'Draft date: March 2, 2024\nRevision: Blue pages\nContact: Jane Doe\n   12 Main Street\n\n' +
      '.KITCHEN\n\n!FADE IN:\n\n!THE END.\n\nBOB\n(quietly)\nIt is late.\n\nALICE ^\nNo.\n\n> fade out.',
  ],
];

// Scripts whose page cannot say what they held, and why. Each still differs,
// so that a change that reads them right shows here.
const wrappedAlike =
  'two elements of one kind on consecutive lines, the first ending where its next word would not have fitted, print as one wrapped element';
const pastTheEdge = 'a heading and a cue longer than the page run past its edge, where their characters are not on the page';
const knownDifferences: Record<string, string> = {
  'afterwriting/client.fountain': pastTheEdge,
  'afterwriting/test.fountain': pastTheEdge,
  'fountain-tests/Dialogue.fountain': wrappedAlike,
  'the generated 150-page script':
    'an action paragraph ends on the last line of a page and the next starts the following page, which prints as one paragraph split there',
};

const scripts: [string, string][] = [...fixtures, ...corpusScripts(), ['the generated 150-page script', generateScript()]];

describe('script text to PDF and back', () => {
  it.each(scripts.filter(([name]) => !(name in knownDifferences)))(
    '%s opens back to the elements and title page it printed',
    async (_name, text) => {
      expect(await printed(await throughPdf(text))).toEqual(await printed(text));
    },
    60_000,
  );

  it.each(scripts.filter(([name]) => name in knownDifferences).map(([name, text]): [string, string, string] => [name, knownDifferences[name], text]))(
    '%s differs for a known reason: %s',
    async (_name, _reason, text) => {
      expect(await printed(await throughPdf(text))).not.toEqual(await printed(text));
    },
    60_000,
  );
});
