// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { configureReportError } from '../diagnostics/reportError';
import { FdxImportError, fdxToScriptText } from './fdxImport';

const paragraph = (type: string | undefined, text: string) =>
  `<Paragraph${type === undefined ? '' : ` Type="${type}"`}><Text>${text}</Text></Paragraph>`;
const fdx = (body: string, titlePage = '') =>
  `<?xml version="1.0" encoding="UTF-8"?>\n<FinalDraft DocumentType="Script" Version="1"><Content>${body}</Content>${titlePage}</FinalDraft>`;
const titlePage = (...paragraphs: string[]) => `<TitlePage><Content>${paragraphs.join('')}</Content></TitlePage>`;

describe('fdxToScriptText body paragraphs', () => {
  it.each([
    ['Scene Heading', 'int. house - day', 'INT. HOUSE - DAY\n'],
    ['Action', 'Bob sits.', 'Bob sits.\n'],
    ['Shot', 'CLOSE ON Bob', 'CLOSE ON Bob\n'],
    ['General', 'Text', 'Text\n'],
    ['Something New', 'Text', 'Text\n'],
    [undefined, 'Untyped', 'Untyped\n'],
    ['Character', 'bob', 'BOB\n'],
    ['Parenthetical', 'beat', '(beat)\n'],
    ['Parenthetical', '  (beat) ', '(beat)\n'],
    ['Transition', 'cut to:', '> CUT TO:\n'],
    ['New Act', 'act two', '> ACT TWO <\n'],
    ['End of Act', 'end of act one', '> END OF ACT ONE <\n'],
    ['Lyrics', 'La la la', '~La la la\n'],
    [' Action ', 'Type trimmed', 'Type trimmed\n'],
    ['action', 'Type compared exactly', 'Type compared exactly\n'],
  ])('a %j paragraph holding %j', (type, text, expected) => {
    expect(fdxToScriptText(fdx(paragraph(type, text)))).toBe(expected);
  });

  it('writes a speech, joins the paragraphs, and keeps at most one blank line between elements', () => {
    const body = [
      paragraph('Scene Heading', 'INT. HOUSE - DAY'),
      paragraph('Action', 'Bob sits.'),
      paragraph('Action', '   '),
      paragraph('Scene Heading', ''),
      paragraph('Character', 'Bob'),
      paragraph('Parenthetical', 'beat'),
      paragraph('Dialogue', 'Hello.'),
      paragraph('Singing', 'Tra la.'),
    ].join('');
    expect(fdxToScriptText(fdx(body))).toBe('INT. HOUSE - DAY\n\nBob sits.\n\nBOB\n(beat)\nHello.\n~Tra la.\n');
  });

  it('reads each Text run of a paragraph once, nested runs included, and skips inner note paragraphs', () => {
    const body =
      '<Paragraph Type="Action"><Text>Bob </Text><Text Style="Bold">runs <Text>fast</Text></Text>' +
      '<ScriptNote><Paragraph><Text>a note</Text></Paragraph></ScriptNote><Text>.</Text></Paragraph>';
    expect(fdxToScriptText(fdx(body))).toBe('Bob runs fast.\n');
  });

  it.each([
    ['as a child of Content', (speeches: string) => `<DualDialogue>${speeches}</DualDialogue>`],
    ['inside a paragraph, as Final Draft writes it', (speeches: string) => `<Paragraph><DualDialogue>${speeches}</DualDialogue></Paragraph>`],
  ])('marks the second and later cues of a dual-dialogue block %s', (_name, wrap) => {
    const speeches = ['GIRL', 'GUY', 'DOG']
      .map((name) => paragraph('Character', name) + paragraph('Dialogue', `${name.toLowerCase()} speaks`))
      .join('');
    expect(fdxToScriptText(fdx(wrap(speeches) + paragraph('Character', 'GIRL') + paragraph('Dialogue', 'Again.')))).toBe(
      'GIRL\ngirl speaks\n\nGUY ^\nguy speaks\n\nDOG ^\ndog speaks\n\nGIRL\nAgain.\n',
    );
  });
});

describe('fdxToScriptText title page', () => {
  it('reads keys from paragraph types, keeps the first place of a key and the last value', () => {
    const page = titlePage(
      paragraph('Title', 'First'),
      paragraph('Written By', '  Ann Lee '),
      paragraph('Center', 'Ignored, as the program exports values'),
      paragraph('Draft Date', 'June 1'),
      paragraph('Title Line', 'Second'),
      paragraph('Contact', '   '),
      paragraph('Copyright', '(c) 2024'),
      paragraph('Source', 'A novel'),
      paragraph('Notes', 'Read me'),
    );
    expect(fdxToScriptText(fdx(paragraph('Action', 'Body.'), page))).toBe(
      'Title: Second\nAuthor: Ann Lee\nDraft date: June 1\nCopyright: (c) 2024\nSource: A novel\nNotes: Read me\n\nBody.\n',
    );
  });

  it.each([
    ['without Content under FinalDraft', `<?xml version="1.0"?><FinalDraft>${titlePage(paragraph('Title', 'T'))}</FinalDraft>`, 'Title: T\n'],
    ['with Content only inside the title page', `<FinalDraft>${titlePage(paragraph('Title', 'T'))}</FinalDraft>`, 'Title: T\n'],
    ['with neither content nor title page', '<FinalDraft></FinalDraft>', ''],
  ])('gives only the title-page lines %s', (_name, text, expected) => {
    expect(fdxToScriptText(text)).toBe(expected);
  });
});

describe('fdxToScriptText refusals', () => {
  it('reads a document with a byte-order mark or whitespace before its declaration', () => {
    expect(fdxToScriptText(`\ufeff  \n${fdx(paragraph('Action', 'Hi.'))}`)).toBe('Hi.\n');
  });

  it.each([
    ['malformed XML', '<?xml version="1.0"?><FinalDraft><Content><Paragraph></Content>', /not well-formed/],
    ['an entity declaration', '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaa">]><FinalDraft>&a;</FinalDraft>', /declares/],
    ['a document type without entities', '<!doctype FinalDraft><FinalDraft/>', /declares/],
    ['XML of another kind', '<?xml version="1.0"?><html><body/></html>', /not a Final Draft document/],
  ])('refuses %s with a message for the user', (_name, text, message) => {
    expect(() => fdxToScriptText(text)).toThrow(FdxImportError);
    expect(() => fdxToScriptText(text)).toThrow(message);
  });

  it('refuses and reports when the parser itself fails', () => {
    const sent: string[] = [];
    configureReportError({ fetch: (_endpoint, request) => sent.push(request.body) });
    const broken = {
      parseFromString(): Document {
        throw new Error('parser crashed');
      },
    };
    expect(() => fdxToScriptText(fdx(''), broken)).toThrow(/could not be read/);
    expect(sent.map((body) => JSON.parse(body).operation)).toEqual(['fdx-to-fountain-parse']);
  });
});
