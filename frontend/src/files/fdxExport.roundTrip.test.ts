// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { isColumnMarker } from '../model/columns';
import { makeElement, type ElementKind } from '../model/elements';
import { writtenSceneNumber } from '../model/sceneNumbers';
import { bodyFromElements, elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';
import { writeFdx } from './fdxExport';
import { corpusFiles, describeCorpus, readCorpusText } from '../testing/corpus';
import { FdxImportError, fdxToScriptText } from './fdxImport';
import { printedScript, printMark } from './printedScript';

/**
 * What a script keeps through FDX: every element that prints with its kind
 * and its printed text (no boneyard, notes, sections or synopses; marks left
 * out; column sections as consecutive speeches, their markers dropped, a
 * dual cue without its mark), a heading's written scene number, a page break
 * before the next element that prints (several in a row as one), and every
 * title-page field.
 */
const kept = (text: string) => {
  const printed = printedScript(elementsFromBody(scriptBody(text)));
  let pageBreak = false;
  return {
    elements: printed.elements.flatMap((e, i) => {
      if (printed.constructs[i] === 'page-break') pageBreak = true;
      if (isColumnMarker(e.text) || printed.constructs[i] === 'page-break') return [];
      let shown = '';
      for (let u = 0; u < e.text.length; u++) if (!(printed.styles[i][u] & printMark)) shown += e.text[u];
      if (shown.trim() === '') return [];
      const number = e.kind === 'scene-heading' ? writtenSceneNumber(e.text) : undefined;
      const element = `${e.kind}: ${e.kind === 'character' ? shown.replace(/\s*\^$/, '') : shown.trim()}${number === undefined ? '' : ` [${number}]`}`;
      const breaks = pageBreak ? ['page break'] : [];
      pageBreak = false;
      return [...breaks, element];
    }),
    // Fields come back grouped by where the page puts them.
    titlePage: parseTitlePage(text).page.fields.map((f) => `${f.key}: ${f.value}`).sort(),
  };
};

// Our own fixtures: what a bare line would lose, and a full title page.
const fixtures: [string, string][] = [
  [
    'a title page of every field',
    'Title: THE LAST LIGHT\n   PART TWO\nCredit: Written by\nAuthor: Jane Doe\nSource: Based on the novel by Ann Lee\n' +
      'Draft date: March 2, 2024\nRevision: Blue pages\nContact: Jane Doe\n   12 Main Street\nCopyright: (c) 2024\n' +
      'Notes: Read me\nEpisode: 3\n\nINT. HOUSE - DAY\n\nRain.',
  ],
  [
    'texts that look like marks and other kinds',
    'INT. HOUSE - DAY\n\n!.45 caliber on the table.\n\n!@Home again.\n\n!FADE IN:\n\n@McCABE\n(quietly)\nIt\'s <late> & "dark".\n\n' +
      '.KITCHEN\n\nBOB\nYes.\n\nALICE ^\nNo.\n\n> fade to black.',
  ],
];

describe('script text to FDX and back', () => {
  it.each(fixtures)('%s keeps every element and its title page', (_name, text) => {
    expect(kept(fdxToScriptText(writeFdx(text)))).toEqual(kept(text));
  });
});

// Generated scripts of headings with and without written numbers, page breaks
// anywhere (at the start, in a row, before a "^" speech, at the end), speeches
// with "^" speeches after them, and actions with marks.
const e = (kind: ElementKind, text: string) => makeElement(kind, text);
const headingText = fc
  .tuple(
    fc.constantFrom('INT. HOUSE - DAY', 'EXT. ROUTE 66', '12 INT. BARN 12', 'KITCHEN', 'int. café'),
    fc.constantFrom('', '', ' #12#', ' #1A#', ' #I-1-A#', '#4#', ' # 5 #', ' #1.#', ' #&amp;#', " #it's#"),
  )
  .map(([heading, mark]) => heading + mark);
const block = fc.oneof(
  headingText.map((t) => [e('scene-heading', t)]),
  fc.constantFrom('Rain.', '**Bold** rain.', '> THE END <', 'A [[note]] here.', '# Section').map((t) => [e('action', t)]),
  fc.constantFrom('===', '====').map((t) => [e('action', t)]),
  fc
    .tuple(fc.constantFrom('ANN', 'BOB ^', 'CARL (V.O.)'), fc.constantFrom('Hi.', '(beat)', '~La la.'))
    .map(([cue, line]) => [e('character', cue), e(line.startsWith('(') ? 'parenthetical' : 'dialogue', line)]),
);
const generatedScript = fc.array(block, { minLength: 1, maxLength: 10 }).map((blocks) => bodyFromElements(blocks.flat()));

describe('generated scripts to FDX and back', () => {
  it('keep every element that prints, written scene numbers and page breaks', () => {
    fc.assert(
      fc.property(generatedScript, (text) => {
        const expected = kept(text);
        if (expected.elements.every((element) => element === 'page break')) return;
        expect(kept(fdxToScriptText(writeFdx(text)))).toEqual(expected);
      }),
      { numRuns: 300 },
    );
  });
});

describe('the fixture script of every construct, to FDX and back', () => {
  it('keeps its emphasis, centred text, dual dialogue, page break and scene number, and drops what never prints', () => {
    const fixture = readFileSync(join(import.meta.dirname, '../../../tests/fixtures/constructs.fountain'), 'utf8');
    const back = elementsFromBody(scriptBody(fdxToScriptText(writeFdx(fixture)))).map((e) => `${e.kind}: ${e.text}`);
    expect(back).toEqual([
      'action: **FADE IN:**',
      'scene-heading: INT. LIGHTHOUSE - NIGHT',
      'action: Mara climbs the *winding* stairs.',
      'action: She reaches the _top_ and stops. ***Nothing*** moves.',
      'action: An \\*asterisk\\* stays.',
      'character: MARA',
      'dialogue: *Row, row, row your boat*',
      'action: ===',
      'scene-heading: EXT. SHORE - DAWN #12#',
      'action: /* COLUMNS */',
      'character: MARA',
      "dialogue: Who's there?",
      'action: /* COLUMN */',
      'character: KEEPER ^',
      'dialogue: Only me.',
      'action: /* END COLUMNS */',
      'action: > THE END <',
    ]);
  });
});

describeCorpus('corpus scripts to FDX and back', () => {
  it.each(corpusFiles(/\.fountain$/))('%s keeps every element and its title page', (path) => {
    const text = readCorpusText(path);
    const expected = kept(text);
    // A script of which nothing prints gives an FDX without a script in it.
    if (expected.elements.length === 0 && expected.titlePage.length === 0) expect(() => fdxToScriptText(writeFdx(text))).toThrow(FdxImportError);
    else expect(kept(fdxToScriptText(writeFdx(text)))).toEqual(expected);
  });
});

describe('the title page written to FDX, read by its layout alone', () => {
  it('gives the same fields as with the keys the export types it with', () => {
    const text =
      'Title: THE LAST LIGHT\nCredit: Written by\nAuthor: Jane Doe\nSource: Based on the novel by Ann Lee\n' +
      'Draft date: March 2, 2024\nRevision: Second Draft\nContact: Jane Doe\n   12 Main Street\n   jane@example.com\n' +
      'Copyright: © 2024 Jane Doe\n\nRain.';
    const written = writeFdx(text);
    // Without the Types, as a reader that knows only where the lines stand sees it.
    const untyped = written.replace(/(<TitlePage>[\s\S]*)/, (page) => page.replace(/ Type="[^"]*"/g, ''));
    expect(untyped).not.toMatch(/<TitlePage>[\s\S]*Type=/);
    expect(kept(fdxToScriptText(untyped)).titlePage).toEqual(kept(text).titlePage);
  });
});
