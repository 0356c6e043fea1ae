// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { isColumnMarker } from '../model/columns';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';
import { writeFdx } from './fdxExport';
import { corpusFiles, describeCorpus, readCorpusText } from '../testing/corpus';
import { fdxToScriptText } from './fdxImport';

/**
 * What a script keeps through FDX: every element with its kind and text
 * (column sections become consecutive speeches, their markers dropped) and
 * every title-page field.
 */
const kept = (text: string) => ({
  elements: elementsFromBody(scriptBody(text))
    .filter((e) => !isColumnMarker(e.text))
    // A dual cue's mark comes back after one space.
    .map((e) => `${e.kind}: ${e.kind === 'character' ? e.text.replace(/\s*\^$/, ' ^') : e.text}`),
  // Fields come back grouped by where the page puts them.
  titlePage: parseTitlePage(text).page.fields.map((f) => `${f.key}: ${f.value}`).sort(),
});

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

describeCorpus('corpus scripts to FDX and back', () => {
  it.each(corpusFiles(/\.fountain$/))('%s keeps every element and its title page', (path) => {
    const text = readCorpusText(path);
    expect(kept(fdxToScriptText(writeFdx(text)))).toEqual(kept(text));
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
