import { describe, expect, it } from 'vitest';
import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker } from './columns';
import { makeElement, type ElementKind, type ScriptElement } from './elements';
import { bodyFromCursor, cursorFromBody } from './bodyCursor';
import { bodyFromElements, elementLine, elementsFromBody } from './scriptText';
import { TitlePage, parseTitlePage, scriptBody, withTitlePage } from './titlePage';

/** An element list from [kind, text] pairs and ready elements (the column markers). */
const els = (...items: ([ElementKind, string] | ScriptElement)[]) =>
  items.map((item) => (Array.isArray(item) ? makeElement(item[0], item[1]) : item));
const S = makeElement('action', columnsStartMarker);
const C = makeElement('action', columnSeparatorMarker);
const E = makeElement('action', columnsEndMarker);

/** Writes the elements as the editor reports them (with a page or without) and reads them back. */
function reopen(elements: ScriptElement[], page = new TitlePage()) {
  const text = withTitlePage(bodyFromElements(elements), page);
  return { text, page: parseTitlePage(text).page, elements: elementsFromBody(scriptBody(text)) };
}

describe('reading a body', () => {
  it.each(['', '\n\n', ' \t\n \n'])('an empty or blank body %j gives one empty scene heading', (body) => {
    expect(elementsFromBody(body)).toEqual([makeElement('scene-heading', '')]);
  });

  it('reads kinds from the classifier and writes the same text back', () => {
    const body = 'INT. HOUSE - DAY\n\nBOB\nHello.\n(beat)\nBye.\n\nHe leaves.';
    const elements = elementsFromBody(body);
    expect(elements).toEqual(
      els(
        ['scene-heading', 'INT. HOUSE - DAY'],
        ['character', 'BOB'],
        ['dialogue', 'Hello.'],
        ['parenthetical', '(beat)'],
        ['dialogue', 'Bye.'],
        ['action', 'He leaves.'],
      ),
    );
    expect(bodyFromElements(elements)).toBe(body);
  });

  it('trims texts and keeps the dual mark of a cue', () => {
    expect(elementsFromBody('  He waits.  \n\nMARY ^\n  Hi.  ')).toEqual(
      els(['action', 'He waits.'], ['character', 'MARY ^'], ['dialogue', 'Hi.']),
    );
  });

  it('drops stray markers and sections whose columns are both empty', () => {
    const body = [columnsStartMarker, columnSeparatorMarker, columnsEndMarker, 'Then.', columnsEndMarker].join('\n\n');
    expect(elementsFromBody(body)).toEqual(els(['action', 'Then.']));
  });
});

describe('writing a body', () => {
  it.each<[string, ElementKind, string, string]>([
    ['an action that reads as a transition', 'action', 'CUT TO:', '!CUT TO:'],
    ['a transition that would not read as one', 'transition', 'THE END', '> THE END'],
    ['a transition that reads as one', 'transition', 'CUT TO:', 'CUT TO:'],
    ['an empty transition', 'transition', '', ''],
    ['a whitespace-only action', 'action', '  \t', ''],
    ['an action opening with "!"', 'action', '!bang', '!!bang'],
    ['an action opening with ">"', 'action', '> x', '!> x'],
    ['centred text, which reads back as itself', 'action', '> x <', '> x <'],
    ['an action opening with "@"', 'action', '@home', '!@home'],
    ['an action opening with a period and a character', 'action', '.5 seconds pass', '!.5 seconds pass'],
    ['an action opening with an ellipsis', 'action', '...and then', '...and then'],
    ['an action opening with a period and a space', 'action', '. then', '. then'],
    ['a transition opening with "!"', 'transition', '!POW:', '> !POW:'],
    ['a transition opening with a period', 'transition', '.FADE', '> .FADE'],
    ['a cue opening with "@"', 'character', '@BOB', '@@BOB'],
    ['a cue opening with "!"', 'character', '!ZED', '@!ZED'],
    ['a cue opening with a period', 'character', '.DOT', '@.DOT'],
    ['a heading opening with "!"', 'scene-heading', '!BANG', '.!BANG'],
    ['a heading opening with ">"', 'scene-heading', '>GATE', '.>GATE'],
    ['a heading whose road number reads as a printed number', 'scene-heading', 'EXT. ROUTE 66', '.EXT. ROUTE 66'],
    ['a heading whose room reads as a printed number', 'scene-heading', 'INT. APARTMENT 4B', '.INT. APARTMENT 4B'],
    ['a heading with a number in front', 'scene-heading', '12 INT. HOUSE', '.12 INT. HOUSE'],
    ['a heading ending in a star', 'scene-heading', 'INT. HOUSE - DAY *', '.INT. HOUSE - DAY *'],
    ['a plain heading', 'scene-heading', 'INT. HOUSE - DAY', 'INT. HOUSE - DAY'],
    ['a heading whose dash keeps its number', 'scene-heading', 'INT. HOUSE - 7', 'INT. HOUSE - 7'],
  ])('%s is written %j', (_name, kind, text, line) => {
    expect(elementLine(makeElement(kind, text))).toBe(line);
  });

  it.each<[string, ScriptElement[]]>([
    ['marked actions', els(['action', '!bang'])],
    ['a marked transition', els(['action', 'x'], ['transition', '!POW:'])],
    ['marked cues with their speech', els(['action', 'x'], ['character', '@BOB'], ['dialogue', 'Hi.'], ['character', '.DOT'], ['dialogue', 'Yo.'])],
    ['marked headings', els(['scene-heading', '!BANG'], ['action', 'x'], ['scene-heading', '@HOME'])],
    ['headings with words that look like printed numbers', els(
      ['scene-heading', 'EXT. ROUTE 66'],
      ['action', 'Dust.'],
      ['scene-heading', 'INT. APARTMENT 4B'],
      ['scene-heading', '12 INT. HOUSE - DAY12'],
      ['scene-heading', 'INT. HOUSE - DAY *'],
    )],
    ['a transition that says the end', els(['action', 'x'], ['transition', 'THE END'])],
    ['a one-sided column section', els(['action', 'x'], S, ['character', 'BOB'], ['dialogue', 'Hi.'], C, E)],
    ['a full column section', els(['action', 'x'], S, ['character', 'BOB'], ['dialogue', 'Hi.'], C, ['character', 'AL ^'], ['dialogue', 'Yo.'], E)],
  ])('%s read back as written', (_name, elements) => {
    expect(reopen(elements).elements).toEqual(elements);
    expect(reopen(elements, TitlePage.from([['Title', 'T']])).elements).toEqual(elements);
  });

  it.each<[string, ScriptElement[], string]>([
    ['an action that reads as a heading', els(['action', 'INT. HOUSE - DAY']), '!INT. HOUSE - DAY'],
    ['a last action that reads as a cue', els(['action', 'x'], ['action', 'BOB']), 'x\n\n!BOB'],
    ['a heading the classifier does not accept', els(['scene-heading', 'THE BEACH']), '.THE BEACH'],
    ['a cue that does not fit the cue shape', els(['action', 'x'], ['character', 'McCLANE'], ['dialogue', 'Hi.']), 'x\n\n@McCLANE\nHi.'],
    ['a cue on the first line', els(['character', 'BOB'], ['dialogue', 'Hi.']), '@BOB\nHi.'],
    [
      'a CONTINUED repeat that is a heading of its own',
      els(['scene-heading', 'INT. HOUSE - DAY'], ['scene-heading', 'INT. HOUSE - DAY (CONTINUED)']),
      'INT. HOUSE - DAY\n\n.INT. HOUSE - DAY (CONTINUED)',
    ],
    [
      'a CONTINUED repeat after a forced heading that stays an action',
      els(['scene-heading', 'INT. ROUTE 66'], ['action', 'INT. ROUTE 66 (CONTINUED)']),
      '.INT. ROUTE 66\n\n!INT. ROUTE 66 (CONTINUED)',
    ],
    ['elements that read as written stay bare', els(['scene-heading', 'INT. A'], ['action', 'BOB'], ['action', 'x']), 'INT. A\n\nBOB\n\nx'],
  ])('%s is written in its forced form where it stands', (_name, elements, body) => {
    expect(bodyFromElements(elements)).toBe(body);
    expect(elementsFromBody(body)).toEqual(elements);
  });

  it('still strips printed numbers from headings that other programs wrote bare', () => {
    expect(elementsFromBody('EXT. ROUTE 66\n\n12 INT. HOUSE - DAY 12')).toEqual(els(['scene-heading', 'EXT. ROUTE'], ['scene-heading', 'INT. HOUSE - DAY']));
  });

  it.each<[string, string]>([
    ['INT. KITCHEN - DAY #12#', 'INT. KITCHEN - DAY #12#'],
    ['INT. KITCHEN - DAY #1A#', 'INT. KITCHEN - DAY #1A#'],
    ['INT. KITCHEN - DAY #I-1-A#', 'INT. KITCHEN - DAY #I-1-A#'],
    ['INT. KITCHEN - DAY #1.#', 'INT. KITCHEN - DAY #1.#'],
    ['INT. KITCHEN - DAY   # 4 #  ', 'INT. KITCHEN - DAY   # 4 #'],
    ['INT. KITCHEN - DAY#7#', 'INT. KITCHEN - DAY#7#'],
    ['EXT. ROUTE 66 #4#', 'EXT. ROUTE #4#'],
    ['12 INT. HOUSE - DAY 12 #12#', 'INT. HOUSE - DAY #12#'],
    ['.FLASHBACK #3#', 'FLASHBACK #3#'],
    ['INT. HOUSE #1# - DAY', 'INT. HOUSE #1# - DAY'],
  ])('the heading %s keeps its "#…#" scene number as written', (line, text) => {
    const elements = elementsFromBody(line);
    expect(elements).toEqual(els(['scene-heading', text]));
    // Written back, it reads as the same heading again.
    expect(elementsFromBody(bodyFromElements(elements))).toEqual(elements);
  });
});

describe('a body that opens like a title page', () => {
  it.each<[string, ScriptElement[], string]>([
    ['a dated first action', els(['action', 'Date: June 5, 1985.'], ['action', 'Rain.']), '!Date: June 5, 1985.'],
    ['a first cue ending in a colon', els(['character', 'CONTACT:'], ['dialogue', 'Call me.']), '@CONTACT:'],
    ['a first transition that is a key', els(['transition', 'TITLE:'], ['action', 'x']), '> TITLE:'],
    ['a first dialogue line', els(['dialogue', 'Notes: bring coffee']), '!Notes: bring coffee'],
    ['a key in the speech after the first line', els(['character', 'Re:'], ['dialogue', 'Author: me']), '@Re:'],
  ])('%s keeps its first lines, with and without a title page', (_name, elements, firstLine) => {
    const body = bodyFromElements(elements);
    expect(body.split('\n')[0]).toBe(firstLine);
    expect(scriptBody(body)).toBe(body);
    const expected = elements[0].kind === 'dialogue' ? els(['action', elements[0].text]) : elements;
    expect(reopen(elements).elements).toEqual(expected);
    const withPage = reopen(elements, TitlePage.from([['Title', 'T']]));
    expect(withPage.elements).toEqual(expected);
    expect(withPage.page.fields).toEqual([{ key: 'Title', value: 'T' }]);
  });

  it('leaves a first line bare when its block names no title-page key', () => {
    expect(bodyFromElements(els(['action', 'Foo: bar'], ['action', 'x']))).toBe('Foo: bar\n\nx');
  });
});

describe('the editable document and the body', () => {
  it('opens a body with the caret at the start and writes the edited document back', () => {
    const cursor = cursorFromBody('INT. ROUTE 66\n\nDust.');
    expect(cursor.caret).toEqual({ element: 0, offset: 0 });
    expect(cursor.hasSelection).toBe(false);
    expect(cursor.elements).toEqual(els(['scene-heading', 'INT. ROUTE'], ['action', 'Dust.']));
    expect(bodyFromCursor(cursorFromBody('.INT. ROUTE 66\n\nDust.'))).toBe('.INT. ROUTE 66\n\nDust.');
  });
});
