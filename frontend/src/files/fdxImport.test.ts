// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { configureReportError } from '../diagnostics/reportError';
import type { ElementKind } from '../model/elements';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';
import { FdxImportError, fdxToScriptText, looksLikeFdx } from './fdxImport';

const paragraph = (type: string | undefined, text: string, attributes = '') =>
  `<Paragraph${type === undefined ? '' : ` Type="${type}"`}${attributes}><Text>${text}</Text></Paragraph>`;
const fdx = (body: string, titlePage = '') =>
  `<?xml version="1.0" encoding="UTF-8"?>\n<FinalDraft DocumentType="Script" Version="1"><Content>${body}</Content>${titlePage}</FinalDraft>`;
const titlePage = (...paragraphs: string[]) => `<TitlePage><Content>${paragraphs.join('')}</Content></TitlePage>`;

/** The elements the imported text reads back as, each as "kind: text". */
const elementsOf = (text: string) => elementsFromBody(scriptBody(text)).map((e) => `${e.kind}: ${e.text}`);
const fieldsOf = (text: string) => parseTitlePage(text).page.fields.map((f) => `${f.key}: ${f.value}`);

describe('fdxToScriptText body paragraphs', () => {
  const speech = (type: string, text: string) => paragraph('Character', 'BOB') + paragraph(type, text);
  it.each<[string, string, ElementKind, string]>([
    // The Type decides, whatever the text would read as.
    [paragraph('Scene Heading', 'KITCHEN'), 'KITCHEN', 'scene-heading', 'KITCHEN'],
    [paragraph('Scene Heading', 'int. house - day'), 'case as written', 'scene-heading', 'int. house - day'],
    [paragraph('Shot', 'CLOSE ON Bob'), 'a shot', 'scene-heading', 'CLOSE ON Bob'],
    [paragraph('Action', 'FADE IN:'), 'a transition-like action', 'action', 'FADE IN:'],
    [paragraph('Action', 'THE END.'), 'a cue-like action', 'action', 'THE END.'],
    [paragraph('Action', 'INT. HOUSE - DAY'), 'a heading-like action', 'action', 'INT. HOUSE - DAY'],
    [paragraph('General', 'Text'), 'general text', 'action', 'Text'],
    [paragraph('Character', 'McCABE') + paragraph('Dialogue', 'Hi.'), 'a cue', 'character', 'McCABE'],
    [speech('Dialogue', 'THE END.'), 'a cue-like line of dialogue', 'dialogue', 'THE END.'],
    [speech('Parenthetical', 'beat'), 'a bare parenthetical', 'parenthetical', '(beat)'],
    [speech('Parenthetical', '  (beat) '), 'a parenthetical in its parentheses', 'parenthetical', '(beat)'],
    [paragraph('Transition', 'cut to:'), 'a transition', 'transition', 'cut to:'],
    [paragraph(' Action ', 'EXT. ROAD - DAY'), 'a Type with spaces around it', 'action', 'EXT. ROAD - DAY'],
    // A Fountain mark at the start of a text is text.
    ...['.45 caliber', '@Home', '!Stop', '> here', '~tune', '=note'].map(
      (text): [string, string, ElementKind, string] => [paragraph('Action', text), `an action ${text}`, 'action', text],
    ),
    [paragraph('Character', '@BOB') + paragraph('Dialogue', 'Hi.'), 'a cue beginning with a mark', 'character', '@BOB'],
    [paragraph('Transition', '!NOW'), 'a transition beginning with a mark', 'transition', '!NOW'],
    // Any other Type: the text decides.
    [paragraph('Something New', 'INT. HOUSE - DAY'), 'an unknown Type', 'scene-heading', 'INT. HOUSE - DAY'],
    [paragraph(undefined, 'CUT TO:'), 'no Type', 'transition', 'CUT TO:'],
    [paragraph('action', 'Bob sits.'), 'a Type compared exactly', 'action', 'Bob sits.'],
    [paragraph('New Act', 'ACT TWO'), 'a new act', 'action', 'ACT TWO'],
    [speech('Lyrics', 'La la la'), 'lyrics in a speech', 'dialogue', 'La la la'],
  ])('%#: %s (%s) reads as %s %j', (body, _name, kind, text) => {
    const elements = elementsOf(fdxToScriptText(fdx(body)));
    expect(elements).toContain(`${kind}: ${text}`);
  });

  it('keeps every paragraph of a scene in order, blank ones left out, a paragraph of several lines as one element a line', () => {
    const body = [
      paragraph('Scene Heading', 'INT. HOUSE - DAY'),
      paragraph('Action', 'Bob sits.'),
      paragraph('Action', '   '),
      paragraph('Action', 'One.\nTwo.'),
      paragraph('Character', 'Bob'),
      paragraph('Parenthetical', 'beat'),
      paragraph('Dialogue', 'Hello.'),
      paragraph('Singing', 'Tra la.'),
    ].join('');
    expect(elementsOf(fdxToScriptText(fdx(body)))).toEqual([
      'scene-heading: INT. HOUSE - DAY',
      'action: Bob sits.',
      'action: One.',
      'action: Two.',
      'character: Bob',
      'parenthetical: (beat)',
      'dialogue: Hello.',
      'dialogue: Tra la.',
    ]);
  });

  it('reads each Text run of a paragraph once, nested runs included, and skips inner note paragraphs', () => {
    const body =
      '<Paragraph Type="Action"><Text>Bob </Text><Text Style="Bold">runs <Text>fast</Text></Text>' +
      '<ScriptNote><Paragraph><Text>a note</Text></Paragraph></ScriptNote><Text>.</Text></Paragraph>';
    expect(elementsOf(fdxToScriptText(fdx(body)))).toEqual(['action: Bob **runs fast**.']);
  });

  it.each([
    ['as a child of Content', (speeches: string) => `<DualDialogue>${speeches}</DualDialogue>`],
    ['inside a paragraph, as Final Draft writes it', (speeches: string) => `<Paragraph><DualDialogue>${speeches}</DualDialogue></Paragraph>`],
  ])('marks the second and later cues of a dual-dialogue block %s', (_name, wrap) => {
    const speeches = ['GIRL', 'GUY', 'DOG']
      .map((name) => paragraph('Character', name) + paragraph('Dialogue', `${name.toLowerCase()} speaks`))
      .join('');
    // The first two speeches read as a column section; a third has no side left and keeps its mark.
    expect(elementsOf(fdxToScriptText(fdx(wrap(speeches) + paragraph('Character', 'GIRL') + paragraph('Dialogue', 'Again.'))))).toEqual([
      'action: /* COLUMNS */',
      'character: GIRL',
      'dialogue: girl speaks',
      'action: /* COLUMN */',
      'character: GUY ^',
      'dialogue: guy speaks',
      'action: /* END COLUMNS */',
      'character: DOG ^',
      'dialogue: dog speaks',
      'character: GIRL',
      'dialogue: Again.',
    ]);
  });
});

describe('fdxToScriptText scene numbers and page breaks', () => {
  const heading = (text: string, attributes: string) => paragraph('Scene Heading', text, attributes);

  it.each<[string, string, string]>([
    ['a number', heading('INT. HOUSE - DAY', ' Number="12"'), 'scene-heading: INT. HOUSE - DAY #12#'],
    ['a number with letters and dashes', heading('INT. HOUSE - DAY', ' Number="I-1-A"'), 'scene-heading: INT. HOUSE - DAY #I-1-A#'],
    ['a number with spaces around it', heading('INT. HOUSE - DAY', ' Number=" 1A "'), 'scene-heading: INT. HOUSE - DAY #1A#'],
    ['an empty number', heading('INT. HOUSE - DAY', ' Number=""'), 'scene-heading: INT. HOUSE - DAY'],
    ['a number that holds a "#"', heading('INT. HOUSE - DAY', ' Number="1#2"'), 'scene-heading: INT. HOUSE - DAY'],
    ['a text that ends in its own mark', heading('INT. HOUSE - DAY #3#', ' Number="3"'), 'scene-heading: INT. HOUSE - DAY #3#'],
    ['a number on a shot', paragraph('Shot', 'CLOSE ON BOB', ' Number="4"'), 'scene-heading: CLOSE ON BOB #4#'],
    ['a number on an action', paragraph('Action', 'Rain.', ' Number="5"'), 'action: Rain.'],
  ])('a heading paragraph with %s', (_name, body, element) => {
    expect(elementsOf(fdxToScriptText(fdx(paragraph('Action', 'Open.') + body)))).toEqual(['action: Open.', element]);
  });

  it('reads a paragraph that starts a new page as a page break before it', () => {
    const body = [
      paragraph('Action', 'Rain.'),
      heading('INT. HOUSE - DAY', ' StartsNewPage="Yes"'),
      paragraph('Action', 'Bob sits.', ' StartsNewPage="No"'),
      // A break on a paragraph that holds nothing goes with the next one.
      paragraph('Action', '  ', ' StartsNewPage="Yes"'),
      paragraph('Action', 'Later.'),
      `<Paragraph StartsNewPage="Yes"><DualDialogue>${paragraph('Character', 'ANN')}${paragraph('Dialogue', 'Hi.')}` +
        `${paragraph('Character', 'BOB', ' StartsNewPage="Yes"')}${paragraph('Dialogue', 'Yo.')}</DualDialogue></Paragraph>`,
    ].join('');
    expect(elementsOf(fdxToScriptText(fdx(body)))).toEqual([
      'action: Rain.',
      'action: ===',
      'scene-heading: INT. HOUSE - DAY',
      'action: Bob sits.',
      'action: ===',
      'action: Later.',
      'action: ===',
      // A break between the two speeches of a block would part them; only the block starts a page.
      'action: /* COLUMNS */',
      'character: ANN',
      'dialogue: Hi.',
      'action: /* COLUMN */',
      'character: BOB ^',
      'dialogue: Yo.',
      'action: /* END COLUMNS */',
    ]);
  });
});

describe('fdxToScriptText title page', () => {
  const centred = (text: string) => paragraph(undefined, text, ' Alignment="Center"');
  const left = (text: string) => paragraph(undefined, text, ' Alignment="Left"');
  const right = (text: string) => paragraph(undefined, text, ' Alignment="Right"');
  const gap = paragraph(undefined, '', ' Alignment="Center"');

  it.each([
    [
      'paragraphs without a Type, placed as Final Draft places them',
      titlePage(
        gap,
        gap,
        centred('THE LAST LIGHT'),
        gap,
        centred('Written by'),
        gap,
        centred('Jane Doe'),
        centred('&amp; Bo Park'),
        gap,
        centred('Based on the novel by Ann Lee'),
        gap,
        gap,
        left('Jane Doe'),
        left('12 Main Street'),
        left('jane@example.com'),
        right('Second Draft'),
        right('March 2, 2024'),
        right('© 2024 Jane Doe'),
        right('Read before shooting'),
      ),
      [
        'Title: THE LAST LIGHT',
        'Credit: Written by',
        'Author: Jane Doe & Bo Park',
        'Source: Based on the novel by Ann Lee',
        'Draft date: March 2, 2024',
        'Revision: Second Draft',
        'Contact: Jane Doe\n12 Main Street\njane@example.com',
        'Copyright: © 2024 Jane Doe',
        'Notes: Read before shooting',
      ],
    ],
    [
      'a centred title of two lines and an author without a by-line',
      titlePage(centred('THE LONG'), centred('NIGHT'), gap, centred('Ann Lee')),
      ['Title: THE LONG\nNIGHT', 'Author: Ann Lee'],
    ],
    [
      'values in "Center" paragraphs, as earlier exports wrote them',
      titlePage(paragraph('Center', 'A TITLE'), paragraph('Center', 'Written by'), paragraph('Center', 'Ann Lee'), paragraph('Center', 'ann@example.com')),
      ['Title: A TITLE', 'Credit: Written by', 'Author: Ann Lee', 'Contact: ann@example.com'],
    ],
    [
      'Types that name fields, several of one field joined as its lines',
      titlePage(
        paragraph('Title', 'First'),
        paragraph('Written By', '  Ann Lee '),
        paragraph('Draft Date', 'June 1'),
        paragraph('Title Line', 'Second'),
        paragraph('Contact', '   '),
        paragraph('Copyright', '(c) 2024'),
        paragraph('Notes', 'Read me'),
        paragraph('Source', 'A novel'),
      ),
      ['Title: First\nSecond', 'Author: Ann Lee', 'Source: A novel', 'Draft Date: June 1', 'Copyright: (c) 2024', 'Notes: Read me'],
    ],
  ])('reads %s', (_name, page, fields) => {
    const text = fdxToScriptText(fdx(paragraph('Action', 'Body.'), page));
    expect(fieldsOf(text)).toEqual(fields);
    expect(elementsOf(text)).toEqual(['action: Body.']);
  });

  it.each([
    ['without Content under FinalDraft', `<?xml version="1.0"?><FinalDraft>${titlePage(paragraph('Title', 'T'))}</FinalDraft>`],
    ['with Content only inside the title page', `<FinalDraft>${titlePage(paragraph('Title', 'T'))}</FinalDraft>`],
  ])('gives only the title page %s', (_name, text) => {
    expect(fdxToScriptText(text)).toBe('Title: T\n');
  });
});

describe('fdxToScriptText damaged and unusual files', () => {
  it.each([
    ['a byte-order mark and whitespace', `\ufeff  \n${fdx(paragraph('Action', 'Hi.'))}`],
    ['a comment before the root', `<!-- saved by hand -->\n<FinalDraft><Content>${paragraph('Action', 'Hi.')}</Content></FinalDraft>`],
    ['a processing instruction', `<?xml-stylesheet href="a.css"?><FinalDraft><Content>${paragraph('Action', 'Hi.')}</Content></FinalDraft>`],
    ['a comment that mentions <!DOCTYPE', `<?xml version="1.0"?><!-- no <!DOCTYPE here --><FinalDraft><Content>${paragraph('Action', 'Hi.')}</Content></FinalDraft>`],
    ['<!ENTITY inside the text', fdx(paragraph('Action', 'Hi.') + paragraph('Action', '&lt;!ENTITY x&gt;'))],
  ])('reads a file with %s', (_name, text) => {
    expect(looksLikeFdx(text)).toBe(true);
    expect(elementsOf(fdxToScriptText(text))[0]).toBe('action: Hi.');
  });

  it.each([
    ['an empty file', '', /has no script in it/],
    ['only whitespace', ' \n\t', /has no script in it/],
    ['no Content', '<?xml version="1.0"?><FinalDraft DocumentType="Script"></FinalDraft>', /has no script in it/],
    ['only blank paragraphs', fdx(paragraph('Action', ' ') + paragraph('Dialogue', '')), /has no script in it/],
    ['malformed XML', '<?xml version="1.0"?><FinalDraft><Content><Paragraph></Content>', /not well-formed/],
    ['an entity declaration', '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaa">]><FinalDraft>&a;</FinalDraft>', /declares/],
    ['a document type without entities', '<!doctype FinalDraft><FinalDraft/>', /declares/],
    ['a document type after a comment', '<!-- x --><!DOCTYPE FinalDraft [<!ENTITY a "b">]><FinalDraft>&a;</FinalDraft>', /declares/],
    ['XML of another kind', '<?xml version="1.0"?><html><body/></html>', /not a Final Draft document/],
  ])('refuses %s with a message for the user', (_name, text, message) => {
    expect(() => fdxToScriptText(text)).toThrow(FdxImportError);
    expect(() => fdxToScriptText(text)).toThrow(message);
  });

  it.each([
    ['a document type before the root', '<!DOCTYPE FinalDraft>\n<FinalDraft/>', true],
    ['a comment before the root', '<!-- a --><FinalDraft/>', true],
    ['a Fountain text', 'Title: X\n\nINT. HOUSE - DAY\n', false],
    ['HTML', '<!DOCTYPE html><html></html>', false],
    ['an unclosed comment', '<!-- <FinalDraft>', false],
  ])('%s is taken for FDX: %s', (_name, text, expected) => {
    expect(looksLikeFdx(text)).toBe(expected);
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
