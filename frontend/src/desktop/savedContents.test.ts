import { describe, expect, it } from 'vitest';
import { openScriptFile } from '../files/importScript';
import { makeElement, type ScriptElement } from '../model/elements';
import { bodyFromElements, elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from '../model/titlePage';
import { documentFromFile, markSaved } from './desktopDocument';
import { fileContentsFor, savedContents } from './savedContents';

// A script as another program writes it, with every construct the editor
// text writes differently or not at all.
const constructs = [
  'Title: Night Run',
  'credit: written by',
  'Author:\tJane Doe',
  'Contact:',
  '\tJane Doe',
  '\tPhone: 555-0100',
  '',
  '',
  'FADE IN:',
  '',
  'INT. HOUSE - DAY #12#',
  '',
  'Bob *enters* slowly, **bold** and _underlined_.',
  '',
  '    An indented action line.',
  '',
  'A paragraph of action',
  'that goes on for two lines.',
  '',
  '',
  '',
  '@McCLANE',
  'Yippee.',
  '',
  'BOB',
  '(beat)',
  'Hello there. [[a note]]',
  '',
  'ALICE ^',
  'Hi!',
  '',
  '~Some lyrics here',
  '',
  '> THE END <',
  '',
  '===',
  '',
  '# Act One',
  '',
  '= A synopsis line',
  '',
  '/* boneyard',
  'text */',
  '',
  '!FORCED ACTION',
  '',
  '.FORCED HEADING',
  '',
  '12 EXT. PARK - NIGHT 12',
  '',
  'Trailing action.   ',
  '',
  '>CUT TO:',
];

type Edit = (elements: ScriptElement[]) => ScriptElement[];

/** Changes the first element whose text includes `find`. */
const editText = (find: string, change: (text: string) => string): Edit => (elements) => {
  const at = elements.findIndex((element) => element.text.includes(find));
  if (at < 0) throw new Error(`no element holds ${find}`);
  return elements.map((element, i) => (i === at ? makeElement(element.kind, change(element.text)) : element));
};

/** Opens the file as the desktop does, makes the edit as the editor reports it, and answers the bytes a save writes. */
async function openEditSave(path: string, onDisk: string, edit?: Edit) {
  const opened = await openScriptFile({ name: path, text: async () => onDisk, arrayBuffer: async () => new ArrayBuffer(0) });
  const document = documentFromFile(path, opened);
  let text = document.text;
  if (edit) {
    const elements = elementsFromBody(scriptBody(text));
    text = withTitlePage(bodyFromElements(edit(elements)), parseTitlePage(text).page);
  }
  return { document, saved: savedContents(document, path, text), text };
}

/** The lines of `after` that differ from `before`, as [line, text]; both must hold as many lines. */
function changedLines(before: string, after: string): [number, string][] {
  const a = before.split('\n');
  const b = after.split('\n');
  expect(b.length).toBe(a.length);
  return b.flatMap((line, i): [number, string][] => (line === a[i] ? [] : [[i, line]]));
}

const layouts = [
  ['LF', '\n', '', ''],
  ['CRLF', '\r\n', '', ''],
  ['CRLF with a byte-order mark and a final line break', '\r\n', '\uFEFF', '\r\n'],
  ['LF with a final line break', '\n', '', '\n'],
] as const;

describe('saving a file written by another program', () => {
  describe.each(layouts)('%s', (_name, lineBreak, mark, end) => {
    const file = mark + constructs.join(lineBreak) + end;
    const line = (find: string) => constructs.findIndex((l) => l.includes(find));

    it('writes the file back byte for byte when nothing was edited', async () => {
      const { document, saved } = await openEditSave('/s/Night.fountain', file);
      expect(document.convertedOnOpen).toBeUndefined();
      expect(saved.contents).toBe(file);
    });

    it('writes it back byte for byte after an edit that was undone', async () => {
      const { saved } = await openEditSave('/s/Night.fountain', file, (elements) => elements);
      expect(saved.contents).toBe(file);
    });

    it.each<[string, Edit, string, string]>([
      ['an action', editText('slowly', (t) => t.replace('slowly', 'quickly')), 'slowly', 'Bob *enters* quickly, **bold** and _underlined_.'],
      ['an indented action', editText('indented', (t) => `${t} Still.`), 'indented', '    An indented action line. Still.'],
      ['a heading with a scene-number mark', editText('HOUSE', (t) => t.replace('DAY', 'NIGHT')), 'HOUSE', 'INT. HOUSE - NIGHT #12#'],
      ['the scene number written in a heading', editText('HOUSE', (t) => t.replace('#12#', '#12A#')), 'HOUSE', 'INT. HOUSE - DAY #12A#'],
      ['a heading whose scene number is taken out', editText('HOUSE', (t) => t.replace(' #12#', '')), 'HOUSE', 'INT. HOUSE - DAY'],
      ['a heading given a scene number', editText('FORCED HEADING', (t) => `${t} #7#`), 'FORCED HEADING', '.FORCED HEADING #7#'],
      ['a heading with printed numbers', editText('PARK', (t) => t.replace('PARK', 'GARDEN')), 'PARK', '12 EXT. GARDEN - NIGHT 12'],
      ['dialogue with a note', editText('Hello', (t) => t.replace('Hello', 'Hi')), 'Hello', 'Hi there. [[a note]]'],
      ['a forced cue', editText('McCLANE', () => 'McCLANE (V.O.)'), 'McCLANE', '@McCLANE (V.O.)'],
      ['centred text', editText('THE END', (t) => t.replace('END', 'BEGINNING')), 'THE END', '> THE BEGINNING <'],
      ['a line of lyrics', editText('lyrics', (t) => `${t}, sung`), 'lyrics', '~Some lyrics here, sung'],
      ['the second line of a paragraph', editText('two lines', (t) => t.replace('two', 'three')), 'two lines', 'that goes on for three lines.'],
    ])('changes only the line of %s', async (_what, edit, find, expected) => {
      const { saved } = await openEditSave('/s/Night.fountain', file, edit);
      expect(saved.contents.startsWith(mark)).toBe(true);
      const before = file.slice(mark.length).split(lineBreak).join('\n');
      const after = saved.contents.slice(mark.length).split(lineBreak).join('\n');
      expect(saved.contents.slice(mark.length).split(lineBreak).join('')).not.toContain('\n');
      expect(changedLines(before, after)).toEqual([[line(find), expected]]);
    });

    it('adds a new element between the others without touching them', async () => {
      const { saved } = await openEditSave('/s/Night.fountain', file, (elements) => {
        const at = elements.findIndex((e) => e.text.includes('Trailing'));
        return [...elements.slice(0, at + 1), makeElement('action', 'A new line.'), ...elements.slice(at + 1)];
      });
      const after = saved.contents.slice(mark.length).split(lineBreak);
      const before = file.slice(mark.length).split(lineBreak);
      const at = line('Trailing');
      expect(after.slice(0, at + 1)).toEqual(before.slice(0, at + 1));
      expect(after.slice(at + 1, at + 3)).toEqual(['', 'A new line.']);
      expect(after.slice(at + 3)).toEqual(before.slice(at + 1));
    });

    it('follows a save with another save that again changes only the edited line', async () => {
      const { document, saved, text } = await openEditSave('/s/Night.fountain', file, editText('slowly', (t) => `${t}!`));
      const elements = editText('Yippee', () => 'Yippee-ki-yay.')(elementsFromBody(scriptBody(text)));
      const second = withTitlePage(bodyFromElements(elements), parseTitlePage(text).page);
      const again = savedContents(markSaved({ ...document, text }, { path: '/s/Night.fountain', text, onDisk: saved.onDisk }), '/s/Night.fountain', second);
      const before = saved.contents.slice(mark.length).split(lineBreak).join('\n');
      const after = again.contents.slice(mark.length).split(lineBreak).join('\n');
      expect(changedLines(before, after)).toEqual([[line('Yippee'), 'Yippee-ki-yay.']]);
    });
  });

  it('writes a converted file whole, as the script text', async () => {
    // Double-spaced, paragraphs apart by two blank lines: its repair makes cues of BOB and MARY.
    const doubleSpaced = [['INT. HOUSE - DAY'], ['BOB', 'Hi.'], ['MARY', 'Hello.'], ['They sit.', 'It rains.', 'The end.'], ['YES', 'No.']]
      .map((paragraph) => paragraph.join('\n\n'))
      .join('\n\n\n\n');
    const { document, saved } = await openEditSave('/s/Night.txt', doubleSpaced, editText('Hi', () => 'Hello.'));
    expect(document.convertedOnOpen).toBe(true);
    expect(saved.contents).toBe('INT. HOUSE - DAY\n\nBOB\nHello.\n\nMARY\nHello.\n\nThey sit.\n\nIt rains.\n\nThe end.\n\nYES\nNo.');
  });
});

describe('fileContentsFor', () => {
  const text = 'INT. HOUSE - DAY\n\nAnn waits.\n';

  it('writes text formats unchanged and FDX as XML', () => {
    expect(fileContentsFor('/a.fountain', text)).toBe(text);
    expect(fileContentsFor('/a.txt', text)).toBe(text);
    expect(fileContentsFor('/a', text)).toBe(text);
    const fdx = fileContentsFor('/a.FDX', text);
    expect(fdx.startsWith('<?xml')).toBe(true);
    expect(fdx).toContain('Ann waits.');
  });

  it.each([
    ['/a.docx', 'cannot save a screenplay as .docx'],
    ['/a.pdf', 'cannot save a screenplay as .pdf'],
  ])('refuses %s', (path, message) => {
    expect(() => fileContentsFor(path, text)).toThrow(message);
  });
});
